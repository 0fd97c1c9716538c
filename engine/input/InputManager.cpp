/*
 * Collects keyboard, mouse and pad state once per update and answers queries about it. Update
 * takes one sample from the source and spreads it over the records, each a pair of current and
 * previous states whose difference shows presses and releases. Every record is swapped before it
 * is refilled, so the queries compare two successive updates. Init must have created the source
 * before Update does anything, and the application's activation changes pause and resume the
 * reading.
 */
#include "engine/input/InputManager.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Delegate.h"
#include "platform/window/InputPads.h"
#include "platform/window/InputSource.h"
#include "engine/core/StringUtils.h"
#include "engine/application/Win32Application.h"

namespace {

struct sKeyPair {
    int first;
    int second;
};

// The key groups, by eKeyGroup entry: either key of the pair counts.
constexpr sKeyPair kGroupKeys[] = {
    {kKeyEnter, kKeyPadEnter},
    {kKeyLeftAlt, kKeyRightAlt},
    {kKeyLeftCtrl, kKeyRightCtrl},
    {kKeyLeftShift, kKeyRightShift},
};

} // namespace

cInputManager::cInputManager() = default;

// Unregisters so the application can't call into a destroyed object. It may already be gone, or
// never have existed, hence the lookup that doesn't create one.
cInputManager::~cInputManager() {
    if (m_listening) {
        if (cWin32Application* app = cWin32Application::InstanceIfCreated())
            app->RemoveActivationListener(MakeDelegate(this, &cInputManager::SetActive));
    }
}

bool cInputManager::Init(bool controllers) {
    // A repeated call succeeds without looking at its argument, so pads can't be added later this
    // way.
    if (m_source)
        return true;
    m_sample = std::make_unique<sInputSample>();
    m_source = std::make_unique<cSdlInputSource>();
    // SetActive may have been called before the source existed; the remembered state is applied
    // here.
    m_source->SetReading(m_active);
    // Without controllers m_pads stays null, which the pad update and the pad count treat as no
    // pads.
    if (controllers) {
        m_pads = std::make_unique<cSdlPadReader>();
        m_pads->Open(kMaxPads);
    }
    // Reading starts unpaused; only the application's changes of state
    // pause and resume it.
    if (cWin32Application* app = cWin32Application::InstanceIfCreated()) {
        app->AddActivationListener(MakeDelegate(this, &cInputManager::SetActive));
        // Remembered so that the destructor removes only a listener that was added.
        m_listening = true;
    }
    return true;
}

bool cInputManager::IsInitialised() const { return m_source != nullptr; }

void cInputManager::SetActive(bool active) {
    m_active = active;
    if (m_source)
        m_source->SetReading(active);
}

bool cInputManager::Update(float /*dt*/) {
    if (!m_source)
        return true;
    m_source->TakeSample(*m_sample);
    UpdateKeyboard();
    UpdateMouse();
    UpdatePads();
    return true;
}

void cInputManager::UpdateKeyboard() {
    cKeyStateBuffer& keys = m_records[kRecordKeyboard];
    // Last update's keys become the previous state, and every byte of the current one is then
    // overwritten, so nothing stale remains.
    keys.Swap();
    unsigned char* current = keys.Current();
    for (int k = 0; k < cKeyStateBuffer::kSize; ++k)
        current[k] = m_sample->keys[static_cast<size_t>(k)];
    // Typed text lasts for one update; without the clearing, an update with no typing would report
    // the old text again.
    m_typedText.clear();
    if (!m_sample->text.empty())
        Utf8ToWide(m_sample->text, m_typedText);

    // Built from the key bytes just filled in, so it has to follow them. Going from left to right
    // Shift while one of them is held keeps the group down, with no release in between.
    cKeyStateBuffer& groups = m_records[kRecordKeyGroups];
    groups.Swap();
    unsigned char* groupBytes = groups.Current();
    for (size_t g = 0; g < std::size(kGroupKeys); ++g)
        groupBytes[g] = (current[kGroupKeys[g].first] || current[kGroupKeys[g].second]) ? 1 : 0;
}

void cInputManager::UpdateMouse() {
    cKeyStateBuffer& buttons = m_records[kRecordMouse];
    buttons.Swap();
    // Keeps the top bit as 0 or 1: 0x80 becomes 1.
    for (int b = 0; b < sInputSample::kButtonCount; ++b)
        buttons.Current()[b] = static_cast<unsigned char>(m_sample->buttons[static_cast<size_t>(b)] >> 7);
    m_mouseX = static_cast<float>(m_sample->motionX);
    m_mouseY = static_cast<float>(m_sample->motionY);
    m_mouseWheel = static_cast<float>(m_sample->wheel);
    // The cursor is where the application's window last saw the pointer;
    // until it saw one, where the events last put it. An application may
    // exist without ever seeing the pointer (made by the sound manager,
    // with the events pumped by someone else): its (0, 0) is no position.
    const cWin32Application* app = cWin32Application::InstanceIfCreated();
    // If neither source knows a position, the cursor keeps its earlier value.
    if (app && app->HasSeenPointer()) {
        m_cursorX = static_cast<float>(app->GetMouseX());
        m_cursorY = static_cast<float>(app->GetMouseY());
    } else if (m_sample->cursorKnown) {
        m_cursorX = static_cast<float>(m_sample->cursorX);
        m_cursorY = static_cast<float>(m_sample->cursorY);
    }
}

void cInputManager::UpdatePads() {
    if (!m_pads)
        return;
    sPadState state;
    // The second limit keeps p within the per-pad records and axes, however many pads the reader
    // counts.
    for (int p = 0; p < m_pads->GetCount() && p < kMaxPads; ++p) {
        cKeyStateBuffer& record = m_records[kRecordFirstPad + p];
        record.Swap();
        if (!m_pads->Read(p, state)) {
            // A pad that cannot be read (unplugged) keeps its last state, but
            // as a repeat: a press seen in its last update must not be seen
            // again in every update after it.
            std::memcpy(record.Current(), record.Previous(), cKeyStateBuffer::kSize);
            continue;
        }
        // Reached only after a successful read, so an unplugged pad's axes also stay at their last
        // values.
        m_padX[p] = state.x;
        m_padY[p] = state.y;
        // Down is stored as 0x80 here, not 1 as for the mouse, so users of the record should test
        // for nonzero.
        for (int b = 0; b < sPadState::kButtonCount; ++b)
            record.Current()[b] = state.buttons[static_cast<size_t>(b)] & 0x80;
    }
}

// The target is overwritten even when nothing was typed; the result tells whether there is any
// text.
bool cInputManager::GetTypedText(std::u16string& out) const {
    out = m_typedText;
    return !out.empty();
}

// Sets a button outside the regular update as a step of its own. The other buttons are copied, so
// they show no change, and the given one differs from the previous state if it really changed.
// Each call swaps again: down followed by up leaves down as previous and up as current, and the
// step from up to down is gone.
void cInputManager::SetMouseButton(int button, bool down) {
    if (button < 0 || button >= cKeyStateBuffer::kSize)
        return;
    cKeyStateBuffer& mouse = m_records[kRecordMouse];
    mouse.Swap();
    std::copy(mouse.Previous(), mouse.Previous() + cKeyStateBuffer::kSize, mouse.Current());
    mouse.Current()[button] = down ? 1 : 0;
}

// An index out of range yields the shared empty record, so callers can query the result without a
// check.
const cKeyStateBuffer& cInputManager::GetRecord(int index) const {
    if (index < 0 || index >= kRecordCount)
        return m_emptyRecord;
    return m_records[index];
}

// A code packs the record in bits 8 to 15 and the key in the low byte: 0x0141 is key 0x41 of
// record 1. The reserved record number for no key answers false, as do the two queries below.
bool cInputManager::IsCodeDown(int code) const {
    const int record = (code >> 8) & 0xFF;
    return record != kNoKeyRecord && GetRecord(record).IsDown(code & 0xFF);
}

bool cInputManager::IsCodePressed(int code) const {
    const int record = (code >> 8) & 0xFF;
    return record != kNoKeyRecord && GetRecord(record).IsPressed(code & 0xFF);
}

bool cInputManager::IsCodeReleased(int code) const {
    const int record = (code >> 8) & 0xFF;
    return record != kNoKeyRecord && GetRecord(record).IsReleased(code & 0xFF);
}

int cInputManager::GetPadCount() const { return m_pads ? m_pads->GetCount() : 0; }

// Pads outside the range read as centred, so callers may ask without checking the count first.
float cInputManager::GetPadX(int pad) const { return pad >= 0 && pad < kMaxPads ? m_padX[pad] : 0.0f; }

float cInputManager::GetPadY(int pad) const { return pad >= 0 && pad < kMaxPads ? m_padY[pad] : 0.0f; }
