// A piece of scenery placed on a tile. Only what the actions use for now: its picture can be
// changed by name; drawing, records and render groups come later.
#pragma once

#include <string>

#include "hst/hst_obj.h"

namespace hst {

class HSTDeco : public HSTObj {
public:
    // Typed "deco" from the start, so that the level's decoration look-ups find it before the
    // object factory makes decorations.
    explicit HSTDeco(HSTLevel* level);

    virtual void SetImage(const std::string& name) { image_ = name; }
    const std::string& GetImage() const { return image_; }

protected:
    std::string image_;
};

} // namespace hst
