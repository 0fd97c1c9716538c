#pragma once

// The window's event pump hands every SDL event it takes to the registered
// listeners (input, window handling) in registration order. The header names
// SDL's event type without including SDL, so engine code can hold a listener.
union SDL_Event;

class cSdlEventListener {
public:
    virtual ~cSdlEventListener() = default;
    virtual void OnSdlEvent(const SDL_Event& event) = 0;
};

void AddSdlEventListener(cSdlEventListener* listener);
void RemoveSdlEventListener(cSdlEventListener* listener);
// Called by the pump for each event; also lets tests feed events directly.
void DispatchSdlEvent(const SDL_Event& event);
