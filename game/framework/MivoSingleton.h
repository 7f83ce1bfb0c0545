// The one pattern of the game's singletons (managers, layers, the game state): created on first use
// and never destroyed by the game. Creating one enters it in a reset registry, so tests forget them
// all with MivoSingletons::resetAll() and start a fresh module in the same process; a new singleton
// needs nothing more than defining its getInstance with MivoSingleton<T>::get().
//
//   MivoBgLayer* MivoBgLayer::getInstance() { return MivoSingleton<MivoBgLayer>::get(); }
//   void MivoBgLayer::resetInstance() { MivoSingleton<MivoBgLayer>::reset(); }
//
// Header only: the painting library, which the game links, uses it too.
#pragma once

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/Node.h"

class MivoSingletons {
public:
    using Reset = void (*)();

    // Forgets every singleton made so far, the newest first (as destructors run), so one that uses
    // an older one while it goes still finds it. Tests only.
    static void resetAll() {
        auto& live = registry();
        while (!live.empty()) {
            Reset reset = live.back();
            live.pop_back();
            reset();
        }
    }

    // Bookkeeping of MivoSingleton: an instance was made / forgotten.
    static void made(Reset reset) { registry().push_back(reset); }
    static void forgotten(Reset reset) {
        auto& live = registry();
        live.erase(std::remove(live.begin(), live.end(), reset), live.end());
    }

private:
    static std::vector<Reset>& registry() {
        static std::vector<Reset> live;
        return live;
    }
};

template <class T>
class MivoSingleton {
public:
    // Reference-counted objects (nodes) are held by RefPtr, everything else by unique_ptr.
    using Holder = std::conditional_t<std::is_base_of_v<petal::Ref, T>, petal::RefPtr<T>, std::unique_ptr<T>>;

    // The instance; the first call makes it with `make()` (default: a node is made and initialised,
    // anything else default-constructed).
    template <class Make>
    static T* get(Make&& make) {
        Holder& h = slot();
        if (!h) {
            h = make();
            if (h) MivoSingletons::made(&reset);
        }
        return h.get();
    }
    static T* get() { return get(&makeDefault); }

    // Forgets the instance; a node leaves its parent first. Tests only.
    static void reset() {
        Holder& h = slot();
        if (!h) return;
        MivoSingletons::forgotten(&reset);
        Holder gone = std::move(h);
        if constexpr (std::is_base_of_v<petal::Node, T>) gone->removeFromParent();
    }

private:
    static Holder makeDefault() {
        if constexpr (std::is_base_of_v<petal::Ref, T>) {
            auto p = petal::makeRef<T>();
            p->init();
            return p;
        } else {
            return std::make_unique<T>();
        }
    }

    static Holder& slot() {
        static Holder instance;
        return instance;
    }
};
