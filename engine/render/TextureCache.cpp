#include "render/TextureCache.h"

#include "core/Director.h"
#include "core/FileUtils.h"
#include "render/Image.h"

namespace petal {

TextureCache* TextureCache::getInstance() {
    static TextureCache* cache = [] {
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
    if (tex) {
        registerPurgeHook();
        textures_.emplace(key, tex);
    }
    return tex;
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
    return img && tex->update(*img);
}

void TextureCache::purgeUnused() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->refCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAll() { textures_.clear(); }

}  // namespace petal
