/*
 * Turns clock readings into bounded game steps for the handler and passes changes of the active
 * state to listeners. Run lends the handler to the derived class's MessageLoop and blocks until
 * that returns; outside Run there is no handler, and a tick then only asks to quit. Quit merely
 * raises a flag, which the loop has to read, and drops the listeners.
 */
#include "engine/application/Application.h"

cApplication::cApplication() = default;

cApplication::~cApplication() = default;

int cApplication::Run(cApplicationHandler* handler) {
    m_running = true;
    m_active.store(true);
    m_handler = handler;
    const int result = MessageLoop();
    ReleaseActivationListeners();
    m_handler = nullptr;
    return result;
}

bool cApplication::Quit() {
    m_quit.store(true);
    ReleaseActivationListeners();
    return true;
}

void cApplication::AddActivationListener(const cDelegatePtr& listener) {
    for (const cDelegatePtr& l : m_listeners)
        if (DelegatesEqual(l, listener))
            return;
    m_listeners.push_back(listener);
}

// Add refuses equal delegates, so at most one entry matches; returning at once also avoids using
// the iterator that erase invalidated.
void cApplication::RemoveActivationListener(const cDelegatePtr& listener) {
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        if (DelegatesEqual(*it, listener)) {
            m_listeners.erase(it);
            return;
        }
    }
}

void cApplication::ReleaseActivationListeners() { m_listeners.clear(); }

void cApplication::CallListeners(bool active) {
    // A copy: a listener may add or remove listeners while it is called.
    const std::vector<cDelegatePtr> listeners = m_listeners;
    // A listener removed during this round is still called from the copy, and one added waits for
    // the next change.
    for (const cDelegatePtr& l : listeners)
        InvokeDelegate(l, active ? 1 : 0);
}

void cApplication::SetActive(bool active) {
    if (active == m_active.load())
        return;
    m_active.store(active);
    OnActivate();
    if (m_running) {
        CallListeners(active);
        // Makes the next Tick take a zero step, so the time spent inactive is not counted as a
        // frame.
        m_resetTimer = true;
    }
}

void cApplication::NotifyActive(bool active) {
    m_active.store(active);
    CallListeners(active);
}

void cApplication::Tick(double time) {
    if (!m_handler) {
        Quit();
        return;
    }
    double now = time != 0.0 ? time : GetTime();
    if (m_resetTimer) {
        m_resetTimer = false;
        m_lastTime = now;
        m_carry = 0.0;
    }
    // With the last time at 10.0 and no carry, a reading of 10.25 gives a step of 0.1 and drops
    // the other 0.15; a reading of 9.9 gives a step of 0 and keeps 10.0 as the last time.
    const double exact = now - m_lastTime + m_carry;
    float step = static_cast<float>(exact);
    if (static_cast<double>(step) >= static_cast<double>(kMaxStep)) {
        step = kMaxStep;
        m_carry = 0.0;
    } else if (step < 0.0f) {
        // The clock is never moved back; the carry waits for the next frame.
        step = 0.0f;
        now = m_lastTime;
    } else {
        // What the float step could not hold goes into the next frame, so
        // the sum of the steps keeps up with the clock.
        m_carry = exact - static_cast<double>(step);
    }
    m_lastTime = now;
    m_totalTime += step;
    if (!m_handler->Update(step))
        Quit();
    // Runs even when Update has just returned false, so the final frame is still drawn.
    m_handler->Render();
}

void cApplication::TickInactive() {
    if (!m_handler) {
        Quit();
        return;
    }
    m_handler->UpdateInactive();
    if (m_handler->IsReady())
        m_handler->Render();
}

bool cApplication::IsHandlerReady() { return m_handler && m_handler->IsReady(); }
