// A touch (one finger, or the mouse): world locations, y up, in window pixels.
#pragma once

#include "core/Math.h"
#include "core/Ref.h"

namespace petal {

class Touch : public Ref {
public:
    Touch(int id, Vec2 start) : id_(id), start_(start), prev_(start), location_(start) {}

    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return prev_; }
    Vec2 getStartLocation() const { return start_; }
    // location - previous location
    Vec2 getDelta() const { return location_ - prev_; }

    // Moves the touch (engine use): the current location becomes the previous one.
    void moveTo(Vec2 p) {
        prev_ = location_;
        location_ = p;
    }

private:
    int id_;
    Vec2 start_, prev_, location_;
};

}  // namespace petal
