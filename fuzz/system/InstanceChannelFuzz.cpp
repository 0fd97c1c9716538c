// What anyone able to reach the running copy's socket may send: the input as
// one datagram, and its pieces between zero bytes as more datagrams. The
// channel must read them all without waiting and answer a raise request
// exactly when one of them is the request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/system/InstanceChannel.h"

namespace {

struct Listener {
    Listener() {
        char folder[] = "/tmp/pellorin-channel-fuzz-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        this->folder = folder;
        path = this->folder + "/plrmy_project.sock";
        if (!channel.Listen(path))
            std::abort();
    }
    ~Listener() {
        channel.Close();
        rmdir(folder.c_str());
    }
    std::string folder;
    std::string path;
    cInstanceChannel channel;
};

bool IsRequest(const std::string& bytes) { return bytes == cInstanceChannel::kRaiseRequest; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Listener listener;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> datagrams{input};
    // One poll reads them all: no more than it takes at once.
    for (size_t start = 0; start <= input.size() && datagrams.size() < cInstanceChannel::kMaxMessagesPerPoll;) {
        size_t end = input.find('\0', start);
        if (end == std::string::npos)
            end = input.size();
        datagrams.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    bool expected = false;
    for (const std::string& d : datagrams)
        if (cInstanceChannel::SendDatagram(listener.path, d.data(), d.size()))
            expected = expected || IsRequest(d);
    if (listener.channel.TakeRaiseRequest() != expected)
        std::abort();
    return 0;
}
