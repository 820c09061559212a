#pragma once
// Places rectangles into the smallest power-of-two texture that holds them (skyline, tallest
// first), keeping a transparent gutter around each so bilinear samples never reach a neighbour.
#include <vector>

namespace tools {

class AtlasPacker {
public:
    struct Placement {
        int X = 0, Y = 0;  // lower-left corner of the rect itself (inside its gutter), px, y up
    };

    int Gutter = 4;          // px of empty space on every side of every rect
    int MaxSize = 2048;      // px, largest texture side tried

    // Positions for rects of the given sizes (same order) and the texture size chosen; false
    // when they do not fit in MaxSize x MaxSize.
    bool Pack(const std::vector<std::pair<int, int>>& sizes, std::vector<Placement>& out, int& width,
              int& height) const;

private:
    bool TryPack(const std::vector<std::pair<int, int>>& sizes, int width, int height,
                 std::vector<Placement>& out) const;
};

}  // namespace tools
