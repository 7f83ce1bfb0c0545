/*
 * Maps picture paths to shared textures, with the resolved path as key or, when it does not
 * resolve, the path as given, so paths that resolve alike share one entry. Loading decodes an
 * image, copies it into a texture and gives that texture a source that decodes the file again when
 * its pixels are needed. Preloading follows the same steps but spreads the decoding over several
 * threads. The cache holds one reference to each texture, and a purge hook drops the entries for
 * which that is the last one.
 */
#include "render/TextureCache.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "core/Director.h"
#include "core/FileUtils.h"
#include "render/Image.h"

namespace petal {

namespace {

// A cached texture's pixels can always be decoded again from its file, so the renderer keeps only
// the GPU copy.
Texture::PixelSource fileSource(const std::string& path) {
    // The path is captured by value, since the source lives on in the texture after the caller's
    // string is gone.
    return [path] { return Image::createFromFile(path); };
}

}  // namespace

TextureCache* TextureCache::getInstance() {
    static TextureCache* cache = [] {
        // Never deleted, so the textures it holds are not released by static destructors at exit.
        auto* c = new TextureCache();
        c->registerPurgeHook();
        return c;
    }();
    return cache;
}

void TextureCache::registerPurgeHook() {
    // Director::reset drops every hook; replacing ours keeps exactly one registration.
    Director* d = Director::getInstance();
    if (hookId_ >= 0) d->removePurgeHook(hookId_);
    hookId_ = d->addPurgeHook([this] { purgeUnused(); });
}

RefPtr<Texture> TextureCache::addImage(const std::string& path) {
    std::string full = FileUtils::getInstance()->fullPathFor(path);
    const std::string& key = full.empty() ? path : full;
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    RefPtr<Image> img = Image::createFromFile(path);
    if (!img) return nullptr;
    RefPtr<Texture> tex = Texture::create(*img);
    img = nullptr;
    if (tex) {
        tex->setPixelSource(fileSource(key));
        registerPurgeHook();
        textures_.emplace(key, tex);
    }
    return tex;
}

void TextureCache::preload(const std::vector<std::string>& paths) {
    struct Job {
        std::string key;
        std::vector<uint8_t> bytes;
        RefPtr<Image> image;
    };
    FileUtils* files = FileUtils::getInstance();
    std::vector<Job> jobs;
    std::unordered_set<std::string> queued;
    for (const std::string& path : paths) {
        std::string full = files->fullPathFor(path);
        // insert reports false for a path listed twice, so no file is read and decoded by two
        // jobs.
        if (full.empty() || textures_.count(full) || !queued.insert(full).second) continue;
        auto bytes = files->readFile(full);
        if (bytes) jobs.push_back(Job{full, std::move(*bytes), nullptr});
    }
    // Each fetch-and-increment gives a different index, so no two threads touch the same job and
    // no lock is needed. The vector must not grow while they run.
    std::atomic<size_t> next{0};
    auto work = [&jobs, &next] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            jobs[i].image = Image::decodeQuietly(jobs[i].bytes.data(), jobs[i].bytes.size());
            // The swap frees the file's bytes at once; clear() would keep the memory until every
            // job is done.
            std::vector<uint8_t>().swap(jobs[i].bytes);
        }
    };
    unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    // The calling thread counts as one: with 8 hardware threads and 3 jobs this is 3, and the loop
    // from 1 starts two threads.
    size_t helpers = std::min<size_t>({kPreloadThreads, hardware, jobs.size()});
    std::vector<std::thread> threads;
    try {
        for (size_t t = 1; t < helpers; ++t) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones started and this one share the work.
    }
    work();  // the calling thread decodes its share too
    // The results are read only after the join, as the workers write into jobs.
    for (std::thread& t : threads) t.join();
    for (Job& job : jobs) {
        if (!job.image) continue;
        RefPtr<Texture> tex = Texture::create(*job.image);
        job.image = nullptr;  // one decoded copy at a time beside the textures
        if (tex) {
            tex->setPixelSource(fileSource(job.key));
            registerPurgeHook();
            textures_.emplace(job.key, tex);
        }
    }
}

RefPtr<Texture> TextureCache::getTextureForKey(const std::string& path) const {
    std::string full = FileUtils::getInstance()->fullPathFor(path);
    auto it = textures_.find(full.empty() ? path : full);
    return it == textures_.end() ? nullptr : it->second;
}

bool TextureCache::reloadTexture(const std::string& path) {
    RefPtr<Texture> tex = getTextureForKey(path);
    if (!tex) return false;
    RefPtr<Image> img = Image::createFromFile(path);
    // A picture of another size is refused by update, and the texture keeps its pixels and its
    // source.
    if (!img || !tex->update(*img)) return false;
    std::string full = FileUtils::getInstance()->fullPathFor(path);
    // update forgets the source even when the picture is the same, so it is set again here.
    tex->setPixelSource(fileSource(full.empty() ? path : full));
    return true;
}

std::vector<std::string> TextureCache::keys() const {
    std::vector<std::string> out;
    out.reserve(textures_.size());
    for (const auto& entry : textures_) out.push_back(entry.first);
    return out;
}

void TextureCache::purgeUnused() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference.
        if (it->second->refCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAll() { textures_.clear(); }

}  // namespace petal
