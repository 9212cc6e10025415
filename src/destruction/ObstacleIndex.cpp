// The bucketed index of solid obstacle boxes (see ObstacleBox.h).
//
// The solid boxes' ground rectangle is cut into at most 64 x 64 square cells of
// 2 m or more; each box is listed in every cell its x-z footprint touches, in
// list order. Any box that holds a point is listed in the point's cell, so the
// first listed box that holds it is the first in list order.
#include "destruction/ObstacleBox.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kMaxCellsPerSide = 64;
constexpr float kMinCellSize = 2.0f;

}  // namespace

bool ObstacleIndex::sameAs(std::span<const ObstacleBox> boxes) const {
    if (boxes.size() != boxes_.size()) return false;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const ObstacleBox& a = boxes[i];
        const ObstacleBox& b = boxes_[i];
        if (a.solid != b.solid || a.min != b.min || a.max != b.max) return false;
    }
    return true;
}

void ObstacleIndex::refresh(std::span<const ObstacleBox> boxes) {
    if (sameAs(boxes)) return;
    boxes_.assign(boxes.begin(), boxes.end());
    rebuild();
}

void ObstacleIndex::rebuild() {
    cellStart_.clear();
    entries_.clear();
    cellsX_ = cellsZ_ = 0;

    // The rectangle of the solid boxes with finite bounds (others can hold no point).
    bool any = false;
    for (const ObstacleBox& box : boxes_) {
        if (!box.solid) continue;
        const glm::vec2 lo(box.min.x, box.min.z), hi(box.max.x, box.max.z);
        if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) || !std::isfinite(hi.y)) continue;
        min_ = any ? glm::min(min_, lo) : lo;
        max_ = any ? glm::max(max_, hi) : hi;
        any = true;
    }
    if (!any) return;

    const glm::vec2 extent = max_ - min_;
    cellSize_ = std::max(kMinCellSize, std::max(extent.x, extent.y) / float(kMaxCellsPerSide));
    cellsX_ = std::clamp(int32_t(extent.x / cellSize_) + 1, 1, kMaxCellsPerSide);
    cellsZ_ = std::clamp(int32_t(extent.y / cellSize_) + 1, 1, kMaxCellsPerSide);
    const auto cellRange = [this](float lo, float hi, float origin, int32_t cells, int32_t& a, int32_t& b) {
        a = std::clamp(int32_t(std::floor((lo - origin) / cellSize_)), 0, cells - 1);
        b = std::clamp(int32_t(std::floor((hi - origin) / cellSize_)), 0, cells - 1);
    };

    // Count, then fill, so each cell's entries are contiguous and ascending.
    const size_t cellCount = size_t(cellsX_) * size_t(cellsZ_);
    std::vector<uint32_t> counts(cellCount + 1, 0);
    const auto forEachCell = [&](const ObstacleBox& box, auto&& visit) {
        int32_t x0, x1, z0, z1;
        cellRange(box.min.x, box.max.x, min_.x, cellsX_, x0, x1);
        cellRange(box.min.z, box.max.z, min_.y, cellsZ_, z0, z1);
        for (int32_t z = z0; z <= z1; ++z)
            for (int32_t x = x0; x <= x1; ++x) visit(size_t(x) + size_t(cellsX_) * size_t(z));
    };
    const auto listed = [](const ObstacleBox& box) {
        return box.solid && std::isfinite(box.min.x) && std::isfinite(box.min.z) && std::isfinite(box.max.x) &&
               std::isfinite(box.max.z);
    };
    for (const ObstacleBox& box : boxes_) {
        if (listed(box)) forEachCell(box, [&](size_t cell) { ++counts[cell]; });
    }
    cellStart_.assign(cellCount + 1, 0);
    for (size_t c = 0; c < cellCount; ++c) cellStart_[c + 1] = cellStart_[c] + counts[c];
    entries_.resize(cellStart_[cellCount]);
    std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t i = 0; i < boxes_.size(); ++i) {
        if (listed(boxes_[i])) forEachCell(boxes_[i], [&](size_t cell) { entries_[fill[cell]++] = uint32_t(i); });
    }
}

int ObstacleIndex::firstContaining(const glm::vec3& p) const {
    if (entries_.empty()) return -1;
    // Written so that a NaN coordinate fails the test.
    if (!(p.x >= min_.x && p.x <= max_.x && p.z >= min_.y && p.z <= max_.y)) return -1;
    const int32_t x = std::min(int32_t((p.x - min_.x) / cellSize_), cellsX_ - 1);
    const int32_t z = std::min(int32_t((p.z - min_.y) / cellSize_), cellsZ_ - 1);
    const size_t cell = size_t(x) + size_t(cellsX_) * size_t(z);
    for (uint32_t e = cellStart_[cell]; e < cellStart_[cell + 1]; ++e) {
        const uint32_t i = entries_[e];
        if (boxContains(boxes_[i], p)) return int(i);
    }
    return -1;
}
