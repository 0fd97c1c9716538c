#pragma once
#include <atomic>
#include <vector>

#include "engine/core/Delegate.h"

// The object the message loop drives once per frame; the game implements it.
class cApplicationHandler {
public:
    virtual ~cApplicationHandler() = default;
    // Whether a frame can be rendered (the graphics device is usable).
    virtual bool IsReady() = 0;
    // One frame of game time; false ends the loop.
    virtual bool Update(float step) = 0;
    // Called instead of Update while the window is inactive.
    virtual void UpdateInactive() {}
    virtual void Render() = 0;
};

// The frame driver: the frame clock, the active state with its listeners,
// and the handler's calls. The run loop itself belongs to the platform
// application (cWin32Application).
class cApplication {
public:
    // The longest step one frame may take; longer gaps are dropped, not caught up.
    static constexpr float kMaxStep = 0.1f;

    cApplication();
    virtual ~cApplication();
    cApplication(const cApplication&) = delete;
    cApplication& operator=(const cApplication&) = delete;

    // The frame clock, in seconds.
    virtual double GetTime() = 0;

    // Runs the loop with the handler until the program is to end.
    int Run(cApplicationHandler* handler);
    // Ends the loop after the current frame.
    bool Quit();

    // Listeners are called with the new active state (a bool argument).
    void AddActivationListener(const cDelegatePtr& listener);
    void RemoveActivationListener(const cDelegatePtr& listener);
    size_t GetActivationListenerCount() const { return m_listeners.size(); }

    // Changes the active state; listeners hear of it and the next frame
    // starts the clock afresh.
    void SetActive(bool active);
    // Tells the listeners the state again without comparing or restarting the clock.
    void NotifyActive(bool active);
    // One frame: time is the clock value to use, 0 to read GetTime().
    void Tick(double time = 0.0);
    // The inactive window's frame: a zero-time update and, when ready, a render.
    void TickInactive();

    bool IsActive() const { return m_active.load(); }
    bool IsQuitting() const { return m_quit.load(); }
    bool IsRunning() const { return m_running; }
    bool IsHandlerReady();
    float GetTotalTime() const { return m_totalTime; }
    int GetOrientation() const { return m_orientation; }
    cApplicationHandler* GetHandler() const { return m_handler; }
    // The clock value of the previous frame and the remainder carried into the next.
    double GetLastTime() const { return m_lastTime; }
    double GetCarry() const { return m_carry; }

protected:
    // Called when the active state changes.
    virtual void OnActivate() {}
    virtual int MessageLoop() = 0;
    void ReleaseActivationListeners();

private:
    void CallListeners(bool active);

    cApplicationHandler* m_handler = nullptr;
    std::vector<cDelegatePtr> m_listeners;
    std::atomic<bool> m_active{false};
    double m_lastTime = 0.0;
    double m_carry = 0.0;
    std::atomic<bool> m_quit{false};
    bool m_running = false;
    bool m_resetTimer = true;
    float m_totalTime = 0.0f;
    int m_orientation = 0;
};
