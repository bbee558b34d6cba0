#include "engine/texture_cache.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "engine/assets.h"
#include "engine/image.h"
#include "engine/log.h"

namespace engine {

namespace {
std::unique_ptr<TextureCache> gCache;
bool gDecodeImages = true;

// Width and height from a PNG's signature and IHDR chunk, which always come first.
bool pngSize(const std::string& bytes, int& width, int& height) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 24 || bytes.compare(0, 8, reinterpret_cast<const char*>(kSignature), 8) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return false;
    auto be32 = [&bytes](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    uint32_t w = be32(16), h = be32(20);
    // The format caps both at 2^31 - 1; a texture this engine could hold is far smaller.
    if (w == 0 || h == 0 || w > 65536 || h > 65536) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
}  // namespace

// Worker threads that read and decode images ahead of need. A job is taken by whoever gets to it first:
// a worker, or the cache's thread when it needs the image before any worker has started on it.
struct TextureCache::Prefetch {
    struct Job {
        std::string path;
        Image image;
        std::string error;  // empty when decoded
        enum class State { Waiting, Running, Done } state = State::Waiting;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Job>> queue;            // waiting, in the order asked
    std::map<std::string, std::shared_ptr<Job>> jobs;  // every job not yet claimed, by image name
    std::vector<std::thread> workers;
    bool stopping = false;

    ~Prefetch() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        for (std::thread& t : workers)
            t.join();
    }

    static void run(Job& job) {
        std::ifstream in(job.path, std::ios::binary);
        std::ostringstream bytes;
        if (in) bytes << in.rdbuf();
        if (!in)
            job.error = "read failed";
        else if (!job.image.initWithPngData(bytes.str(), &job.error) && job.error.empty())
            job.error = "not a PNG";
    }

    void work() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stopping || !queue.empty(); });
                if (stopping) return;
                job = queue.front();
                queue.pop_front();
                job->state = Job::State::Running;
            }
            run(*job);
            {
                std::lock_guard lock(mutex);
                job->state = Job::State::Done;
            }
            changed.notify_all();
        }
    }

    void add(const std::string& name, const std::string& path) {
        {
            std::lock_guard lock(mutex);
            if (jobs.count(name)) return;
            auto job = std::make_shared<Job>();
            job->path = path;
            jobs[name] = job;
            queue.push_back(job);
            // Decoding is the work; a thread per core beside the game's, two at the least, four at most.
            const size_t wanted = std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 5) - 1;
            if (workers.size() < std::min(wanted, jobs.size())) workers.emplace_back([this] { work(); });
        }
        changed.notify_one();
    }

    // Drops decoded images that nobody claimed and that are not among `keep`.
    void dropUnclaimed(const std::set<std::string>& keep) {
        std::lock_guard lock(mutex);
        for (auto it = jobs.begin(); it != jobs.end();) {
            if (it->second->state == Job::State::Done && !keep.count(it->first))
                it = jobs.erase(it);
            else
                ++it;
        }
    }

    // The job of the image, taken off the list; decoded here when no worker has started it. Null when the
    // image was never asked for.
    std::shared_ptr<Job> claim(const std::string& name) {
        std::unique_lock lock(mutex);
        auto it = jobs.find(name);
        if (it == jobs.end()) return nullptr;
        std::shared_ptr<Job> job = it->second;
        jobs.erase(it);
        if (job->state == Job::State::Waiting) {
            queue.erase(std::find(queue.begin(), queue.end(), job));
            job->state = Job::State::Running;
            lock.unlock();
            run(*job);
            return job;
        }
        changed.wait(lock, [&] { return job->state == Job::State::Done; });
        return job;
    }

    size_t count() {
        std::lock_guard lock(mutex);
        return jobs.size();
    }

    // The name of an image whose decoding is done, not yet claimed; empty when there is none.
    std::string anyDone() {
        std::lock_guard lock(mutex);
        for (const auto& [name, job] : jobs)
            if (job->state == Job::State::Done) return name;
        return {};
    }
};

TextureCache::TextureCache() = default;
TextureCache::~TextureCache() = default;
TextureCache::TextureCache(TextureCache&&) noexcept = default;
TextureCache& TextureCache::operator=(TextureCache&&) noexcept = default;

void TextureCache::prefetch(const std::vector<std::string>& names) {
    if (!gDecodeImages) return;  // nothing is decoded in runs that never draw
    if (!prefetch_) prefetch_ = std::make_unique<Prefetch>();
    prefetch_->dropUnclaimed(std::set<std::string>(names.begin(), names.end()));
    Assets& assets = Assets::instance();
    for (const std::string& name : names) {
        if (name.empty() || textures_.count(name) || failed_.count(name) || !assets.isFileExist(name))
            continue;
        // The path is found here: the search paths belong to this thread.
        prefetch_->add(name, assets.fullPathForFilename(name));
    }
}

int TextureCache::adoptPrefetched(int count) {
    int made = 0;
    while (prefetch_ && made < count) {
        const std::string name = prefetch_->anyDone();
        if (name.empty()) break;
        Ptr<Texture> texture = addImage(name);  // claims the decoded image
        if (texture) texture->getName();        // the upload, while nobody waits for it
        ++made;
    }
    return made;
}

std::vector<std::string> TextureCache::names() const {
    std::vector<std::string> out;
    for (const auto& [name, texture] : textures_)
        out.push_back(name);
    return out;
}

size_t TextureCache::prefetchedCount() const {
    return prefetch_ ? prefetch_->count() : 0;
}

void TextureCache::setDecodeImages(bool on) {
    gDecodeImages = on;
}
bool TextureCache::decodesImages() {
    return gDecodeImages;
}

TextureCache& TextureCache::instance() {
    if (!gCache) gCache = std::make_unique<TextureCache>();
    return *gCache;
}

// Cleared in place, so references to the instance stay valid across tests.
void TextureCache::resetInstance() {
    if (gCache)
        *gCache = TextureCache();
    else
        gCache = std::make_unique<TextureCache>();
}

Ptr<Texture> TextureCache::addImage(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    if (name.empty() || failed_.count(name)) return nullptr;
    Assets& assets = Assets::instance();
    if (!assets.isFileExist(name)) {
        failed_.insert(name);
        log("TextureCache: image not found: \"%s\"", name.c_str());
        return nullptr;
    }
    if (!gDecodeImages) {
        bool ok = false;
        const std::string bytes = assets.readFile(name, &ok);
        int w = 0, h = 0;
        Ptr<Texture> tex = make<Texture>();
        tex->setKey(name);
        if (!ok || !pngSize(bytes, w, h) || !tex->initWithSize(w, h)) {
            failed_.insert(name);
            log("TextureCache: cannot read the size of image \"%s\"", name.c_str());
            return nullptr;
        }
        textures_[name] = tex;
        return tex;
    }
    Image image;
    std::string why;
    bool decoded = false;
    if (std::shared_ptr<Prefetch::Job> job = prefetch_ ? prefetch_->claim(name) : nullptr) {
        why = job->error;
        decoded = why.empty();
        image = std::move(job->image);
    } else {
        bool ok = false;
        const std::string bytes = assets.readFile(name, &ok);
        decoded = ok && image.initWithPngData(bytes, &why);
        if (!ok) why = "read failed";
    }
    if (!decoded) {
        failed_.insert(name);
        log("TextureCache: cannot load image \"%s\": %s", name.c_str(), why.c_str());
        return nullptr;
    }
    Ptr<Texture> tex = make<Texture>();
    tex->setKey(name);
    if (!tex->initWithImage(std::move(image))) {
        failed_.insert(name);
        log("TextureCache: empty image \"%s\"", name.c_str());
        return nullptr;
    }
    textures_[name] = tex;
    return tex;
}

// An existing entry wins and the given image is ignored. A failure is not recorded, so the same
// key can be tried again with another image.
Ptr<Texture> TextureCache::addImage(const Image& image, const std::string& key) {
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    Ptr<Texture> tex = make<Texture>();
    tex->setKey(key);
    if (!tex->initWithImage(image)) {
        log("TextureCache: empty image for \"%s\"", key.c_str());
        return nullptr;
    }
    // With an empty key the texture is not cached and the caller gets the only reference.
    if (!key.empty()) textures_[key] = tex;
    return tex;
}

// Never loads. The returned pointer is borrowed and may dangle once the entry is removed.
Texture* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

// Searches by pointer through the whole map. erase() returns the following iterator, which keeps
// the loop valid.
void TextureCache::removeTexture(Texture* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.get() == texture)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& name) {
    textures_.erase(name);
    // A file that appears later (e.g. written by a tool) may be tried again.
    failed_.erase(name);
}

void TextureCache::removeUnusedTextures() {
    if (prefetch_) prefetch_->dropUnclaimed({});
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->refCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    failed_.clear();
    if (prefetch_) prefetch_->dropUnclaimed({});
}

}  // namespace engine
