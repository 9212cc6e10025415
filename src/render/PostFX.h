// STUB (replaced by the post-processing work): the post-processing stage as the shell sees it.
#pragma once
#include <cstdint>
#include <vector>

class Renderer;

// Per-frame screen-effect record handed to PostFX::end.
struct FrameView {
    float exposure = 1.0f, contrast = 1.0f, saturation = 1.0f;
    float tint[3] = {1.0f, 1.0f, 1.0f};
    float vignette = 0.0f, damage = 0.0f, lowHealth = 0.0f, time = 0.0f;
    float projection[16] = {};
    int filter = 0;
    float grain = 0.0f;
    bool nightVision = false;
};

// Post-processing switches of one frame.
struct PostFXOptions {
    bool bloom = true, ambientOcclusion = true, antiAliasing = true;
    float bloomStrength = 1.0f;
};

class PostFX {
public:
    void init();
    bool isEnabled() const { return works_; }
    bool isHdr() const { return hdr_; }
    void begin(Renderer& renderer, int width, int height);
    void end(Renderer& renderer, const FrameView& view, const PostFXOptions& options, int width, int height);
    bool readFrame(std::vector<uint8_t>& pixels, int& width, int& height);

private:
    bool works_ = false;
    bool hdr_ = true;
};
