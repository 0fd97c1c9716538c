#pragma once
#include <atomic>
#include <vector>

// Base of every long-lived service. Registration puts the object at the front
// of one process-wide list; DestroyAll destroys the list front to back, so
// the newest singleton dies first.
class SingletoneBase {
public:
    SingletoneBase();
    virtual ~SingletoneBase();
    SingletoneBase(const SingletoneBase&) = delete;
    SingletoneBase& operator=(const SingletoneBase&) = delete;

    // Destroys every registered singleton, including any created while others are destroyed.
    static void DestroyAll();
    // Re-inserts moved directly in front of anchor, so moved dies right before anchor.
    static void MoveBefore(SingletoneBase* anchor, SingletoneBase* moved);
    // Makes first die before second, moving first right in front of second
    // only when it would otherwise die later; the rest keeps its order.
    static void DestroyBefore(SingletoneBase* first, SingletoneBase* second);
    // Moves (or appends) the singleton to the back, so it dies last.
    static void MoveToEnd(SingletoneBase* singleton);
    // The registry front (newest) to back; for diagnostics and tests.
    static std::vector<SingletoneBase*> Registered();
};

// The per-class part: a lazily created instance and a created flag. Both are
// cleared when the singleton is destroyed, so a late accessor call creates a
// fresh object instead of reaching a dead one.
template <class T>
class Singletone : public SingletoneBase {
public:
    static T* Instance() {
        if (!s_instance) {
            T* created = new T();
            s_instance = created;
            s_created.store(true);
        }
        return s_instance;
    }
    static bool IsCreated() { return s_created.load(); }
    // The instance when it exists, else null; never creates.
    static T* InstanceIfCreated() { return s_created.load() ? s_instance : nullptr; }

protected:
    Singletone() = default;
    ~Singletone() override {
        s_created.store(false);
        s_instance = nullptr;
    }

private:
    static inline T* s_instance = nullptr;
    static inline std::atomic<bool> s_created{false};
};
