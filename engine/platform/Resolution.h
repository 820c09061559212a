#pragma once
// A screen or window size.
namespace engine {

struct Resolution {
    int width = 0;        // px
    int height = 0;       // px
    int refreshRate = 60; // Hz
};

}  // namespace engine
