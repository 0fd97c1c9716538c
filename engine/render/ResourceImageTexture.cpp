#include "engine/render/ResourceImageTexture.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/StringUtils.h"
#include "engine/image/TextureImage.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/TextureFromImage.h"
#include "engine/resources/ResourceManager.h"

namespace {

// The threads that decode pictures ahead: a few, however many textures a
// start-up guesses, started as work first comes. A thread the system
// refuses to start leaves the work to those there are; with none at all
// nothing is decoded ahead and each load decodes its own file.
class cImageDecodePool {
public:
    static constexpr unsigned kMaxThreads = 4;

    ~cImageDecodePool() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
    }

    // False when no thread runs to take the job.
    bool Submit(std::function<void()> job) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_workers.size() < Wanted() && m_idle == 0)
            StartWorker();
        if (m_workers.empty())
            return false;
        m_jobs.push_back(std::move(job));
        m_wake.notify_one();
        return true;
    }

private:
    // As many as the cores the process may run on, which a machine's other
    // work or a launcher can make fewer than the machine has; asked once.
    static unsigned Wanted() {
        static const unsigned wanted = [] {
            unsigned cores = std::thread::hardware_concurrency();
            cpu_set_t allowed;
            if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
                cores = static_cast<unsigned>(CPU_COUNT(&allowed));
            return std::clamp(cores, 1u, kMaxThreads);
        }();
        return wanted;
    }

    // Under m_mutex.
    void StartWorker() {
        try {
            m_workers.emplace_back([this] { Run(); });
        } catch (const std::system_error& e) {
            LOG_WARN("No thread for decoding pictures ahead could be started (%s); %zu decode them\n", e.what(),
                     m_workers.size());
        }
    }

    void Run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            --m_idle;
            // Jobs left at the end are dropped: their futures report it and
            // the loads decode their files.
            if (m_stopping)
                return;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_workers;
    unsigned m_idle = 0;
    bool m_stopping = false;
};

cImageDecodePool& DecodePool() {
    static cImageDecodePool pool;
    return pool;
}

} // namespace

struct cResourceImageTexture::sAhead {
    // The default format the picture was decoded for: one that changed
    // before the load makes the load decode again.
    int defaultFormat = 0;
    // Empty (kind none) when the bytes did not decode.
    std::future<cTextureImage> picture;
};

cResourceImageTexture::cResourceImageTexture(const std::string& name, const cResourceSource& source)
    : cResourceType(name, source) {}

cResourceImageTexture::~cResourceImageTexture() = default;

bool cResourceImageTexture::DecodeAhead() {
    if (m_ahead || GetRefCount() > 0)
        return false;
    auto bytes = std::make_shared<cMemoryStream>();
    if (!ReadSource(*bytes))
        return false;
    auto ahead = std::make_unique<sAhead>();
    ahead->defaultFormat = GetDefaultTextureFormat();
    auto task = std::make_shared<std::packaged_task<cTextureImage()>>([bytes, format = ahead->defaultFormat] {
        cTextureImage decoded;
        const cByteSpan span(bytes->GetData(), bytes->Size());
        if (!DecodeTextureImage(span, kPixelUnknown, format, decoded))
            decoded = cTextureImage();
        return decoded;
    });
    ahead->picture = task->get_future();
    if (!DecodePool().Submit([task] { (*task)(); }))
        return false;
    m_ahead = std::move(ahead);
    return true;
}

int cResourceImageTexture::DropUnclaimedDecodes() {
    cResourceManager* manager = cResourceManager::Instance();
    cScopedLock lock(manager->GetLock());
    int dropped = 0;
    for (const auto& entry : ResourceRegistry<cResourceTexture>::GetMap()) {
        auto* image = dynamic_cast<cResourceImageTexture*>(entry.second);
        if (image && image->m_ahead) {
            image->m_ahead.reset();
            ++dropped;
        }
    }
    return dropped;
}

bool cResourceImageTexture::Load() {
    if (std::unique_ptr<sAhead> ahead = std::move(m_ahead)) {
        cTextureImage decoded;
        try {
            decoded = ahead->picture.get();
        } catch (const std::exception&) {
            // Dropped unstarted at the end of the process, or the decode
            // failed on its way: decoded below, which logs what fails.
        }
        // A picture that failed, or was made for another format, is decoded
        // again below, which logs what failed.
        if (decoded.kind != TextureImageKind::kNone && ahead->defaultFormat == GetDefaultTextureFormat()) {
            SetTexture(CreateTextureFromDecoded(decoded));
            return true;
        }
    }
    cMemoryStream bytes;
    if (!ReadSource(bytes))
        return false;
    cDirectXTexture* texture = CreateTextureFromImage(bytes, kPixelUnknown, true);
    // The decoder's line says what failed, this one which texture it was.
    if (texture->IsEmpty())
        LOG_ERR("Texture \"%s\" from %s has no picture", GetName().c_str(), GetSource().DescribeOrigin().c_str());
    SetTexture(texture);
    return true;
}

bool cResourceImageTexture::CanCompress() const {
    const std::string path = ToLower(GetSource().GetPath());
    auto endsWith = [&](const char* tail) {
        const std::string t(tail);
        return path.size() >= t.size() && path.compare(path.size() - t.size(), t.size(), t) == 0;
    };
    return !endsWith("jpg") && !endsWith("png");
}
