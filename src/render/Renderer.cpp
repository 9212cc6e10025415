// Renderer set-up, frame state, the shadow and scene passes, and the draws that
// record into the replay's capture block.
#include "render/Renderer.h"

#include "render/FrameMath.h"
#include "render/gl.h"
#include "render/shaders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/gtc/type_ptr.hpp>

namespace {

// Turns a frame's state into GL draws in two passes that share the same mesh functions. The `pass`
// field steers them: beginShadowPass and beginScene set it, and each draw reads it to pick a depth
// program or a lit one and to decide whether to record itself. The shadow pass leaves behind a
// depth map, the light matrix that made it and a flag saying the map is live; beginScene reads
// these with the lights, rain mask and weather fields, picks the cheapest fitting programs and
// uploads their uniforms. Those fields therefore have to be set before beginScene, and init has to
// run before everything else.
glm::vec3 toLinear(const glm::vec3& c) { return glm::pow(c, glm::vec3(2.2f)); }

} // namespace

// ---------------------------------------------------------------------------
// Set-up and teardown
// ---------------------------------------------------------------------------

bool Renderer::init() {
    // Step 1: the two programs every scene pass sets up are built now, both
    // attempted so one log shows all failures. The rest wait for their first
    // draw: the shadow pass, the variants and the water without the shadow
    // lookup, the skies, the sight glass and the overlay may never be drawn in
    // a session that keeps their settings off.
    bool ok = true;
    ok &= lit.build(shaders::sceneVertex, shaders::sceneFragment, "");
    ok &= litInstanced.build(shaders::sceneVertex, shaders::sceneFragment, "#define INSTANCED\n");
    shadow.defer(shaders::sceneVertex, shaders::sceneFragment, "#define SHADOW\n");
    shadowInstanced.defer(shaders::sceneVertex, shaders::sceneFragment, "#define INSTANCED\n#define SHADOW\n");
    screen.defer(shaders::screenVertex, shaders::screenFragment, "");
    water.defer(shaders::waterVertex, shaders::waterFragment, "");
    // Variant 0 is lit or litInstanced itself, built above, so the loop starts at 1. The bits
    // combine: variant 5 is 1 + 4 and gets NO_SHADOW_MAP and NO_WET_SEA_THERMAL but keeps its
    // point lights.
    for (int variant = 1; variant < kSceneVariants; ++variant) {
        std::string defines;
        if (variant & kNoShadowMap) defines += "#define NO_SHADOW_MAP\n";
        if (variant & kNoPointLights) defines += "#define NO_POINT_LIGHTS\n";
        if (variant & kNoWetSeaThermal) defines += "#define NO_WET_SEA_THERMAL\n";
        litVariant(variant).defer(shaders::sceneVertex, shaders::sceneFragment, defines);
        litInstancedVariant(variant).defer(shaders::sceneVertex, shaders::sceneFragment, "#define INSTANCED\n" + defines);
    }
    waterUnshadowed_.defer(shaders::waterVertex, shaders::waterFragment, "#define NO_SHADOW_MAP\n");
    sightGlass.defer(shaders::sightVertex, shaders::sightFragment, "");
    sky.defer(shaders::skyVertex, shaders::skyFragment, "");
    skyWithoutStars_.defer(shaders::skyVertex, shaders::skyFragment, "#define NO_STARS\n");

    // Step 2: the unit quad.
    static const float quad[12] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Two floats a vertex make a stride of 8 bytes, so the 12 floats are six vertices, two
    // triangles. The call ties the attribute to the buffer bound at that moment, so quadVbo must
    // be bound first.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindVertexArray(0);

    // Step 3: the unit cube. Both buffers are filled through the array target:
    // buffers are typeless, and an index binding needs a vertex array to live in.
    const UnitCube cube = buildUnitCube();
    glGenBuffers(1, &cubeVbo);
    glGenBuffers(1, &cubeIbo);
    glBindBuffer(GL_ARRAY_BUFFER, cubeVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(cube.vertices), cube.vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, cubeIbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(cube.indices), cube.indices, GL_STATIC_DRAW);

    // Step 4: the shadow map, compared in the sampler with less-or-equal. It is
    // one texel until the first shadow pass gives it its full size: a frame
    // without shadows clears it, and every texel of a cleared map samples the
    // same, so a session with shadows off never fills the 16 MB of the full map
    // (the software rasteriser clears new textures).
    glGenTextures(1, &shadowDepthTex);
    glBindTexture(GL_TEXTURE_2D, shadowDepthTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    shadowMapFull_ = false;
    // With the comparison mode below, linear filtering can blend the outcomes of neighbouring
    // depth tests instead of the depths, which softens shadow edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepthTex, 0);
    const GLenum none = GL_NONE;
    // The framebuffer has depth and no colour attachment. Draw and read buffers are set to none
    // because some GL versions otherwise report it incomplete.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) std::fprintf(stderr, "Shadow FBO incompleto\n");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Step 5: the 2-D overlay (x, y, then RGBA; 24 bytes a vertex).
    glGenVertexArrays(1, &screenVao);
    glGenBuffers(1, &screenVbo);
    glBindVertexArray(screenVao);
    glBindBuffer(GL_ARRAY_BUFFER, screenVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(1);
    // The colour starts after the two position floats, at byte 8.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(8));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Step 6: the state every pass assumes.
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal lets a fragment at exactly the stored depth pass, so a surface drawn again in
    // the same place replaces the earlier one.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    return ok;
}

// Covers ten named programs and seven variants of each of the two scene programs, 24 in all. The
// &= calls buildNow even after a failure, where && would stop at the first one. init has to come
// first, since it gives the deferred programs their sources.
bool Renderer::buildAllPrograms() {
    bool ok = true;
    for (ShaderProgram* program : {&lit, &litInstanced, &shadow, &shadowInstanced, &screen, &water, &sightGlass, &sky,
                                   &waterUnshadowed_, &skyWithoutStars_}) {
        ok &= program->buildNow();
    }
    for (int variant = 1; variant < kSceneVariants; ++variant) {
        ok &= litVariant(variant).buildNow();
        ok &= litInstancedVariant(variant).buildNow();
    }
    return ok;
}

// GL ignores the name 0 when deleting, and the names are zeroed afterwards, so a second call
// deletes nothing and a rain mask that was never uploaded needs no test. The mask size is reset
// with its texture, which makes the next upload allocate storage again.
void Renderer::destroy() {
    const GLuint buffers[4] = {cubeVbo, cubeIbo, screenVbo, quadVbo};
    glDeleteBuffers(4, buffers);
    const GLuint arrays[2] = {screenVao, quadVao};
    glDeleteVertexArrays(2, arrays);
    const GLuint textures[2] = {shadowDepthTex, rainMaskTex};
    glDeleteTextures(2, textures);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    cubeVbo = cubeIbo = screenVbo = quadVbo = screenVao = quadVao = 0;
    shadowDepthTex = rainMaskTex = shadowFbo = 0;
    rainMaskWidth = rainMaskHeight = 0;
}

// ---------------------------------------------------------------------------
// Frame state
// ---------------------------------------------------------------------------

void Renderer::setLights(const std::vector<PointLight>& pointLights, const SpotLight& spotLight) {
    lights = pointLights;  // keeps its storage from frame to frame
    spot = spotLight;
}

void Renderer::uploadRainMask(const float* tops, int width, int height, const glm::vec3& origin, float cellSize) {
    // Bad input leaves the previous mask in place. The cell size test is written as a negated
    // comparison so that NaN is refused as well as zero and negative sizes.
    if (!tops || width <= 0 || height <= 0 || !(cellSize > 0.0f)) return;
    if (rainMaskTex == 0) glGenTextures(1, &rainMaskTex);
    glBindTexture(GL_TEXTURE_2D, rainMaskTex);
    // An unchanged size reuses the texture's storage. The remembered size starts at 0 x 0, so the
    // first upload takes the other branch, which also sets the sampling state; that state stays
    // with the texture.
    if (width == rainMaskWidth && height == rainMaskHeight) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RED, GL_FLOAT, tops);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, width, height, 0, GL_RED, GL_FLOAT, tops);
        // Nearest sampling returns a real cell's roof height. Blending a 10 m roof with ground at
        // 0 m would invent a 5 m surface that exists nowhere.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        rainMaskWidth = width;
        rainMaskHeight = height;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // Keeps the reciprocal of the cell size, so a world offset times it gives cells: with 0.5 m
    // cells the factor is 2, and a point 3 m from the origin lies 6 cells along.
    rainMaskXform = glm::vec4(origin.x, origin.z, 1.0f / cellSize, 0.0f);
}

// ---------------------------------------------------------------------------
// Shadow pass
// ---------------------------------------------------------------------------

void Renderer::beginShadowPass(const glm::vec3& focus, float halfExtent) {
    // The framebuffer refers to the texture object, so giving it new storage needs no new
    // attachment. This happens once, so shadowSize must keep its value from here on: the viewport
    // and the texel size in setLitUniforms follow it too.
    if (!shadowMapFull_) {
        // The scene pass binds the map again before it samples it.
        glBindTexture(GL_TEXTURE_2D, shadowDepthTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        shadowMapFull_ = true;
    }
    // The live flag makes the next beginScene choose programs that look up the map. Dropping the
    // empty flag makes the next skipShadowPass clear what this pass is about to draw.
    shadowMapLive_ = true;
    shadowMapEmpty_ = false;
    // Kept in a field because setLitUniforms later sends the same matrix to the scene programs;
    // map and lookup must agree. sunDir has to be final before this call.
    lightViewProj = computeShadowBox(sunDir, focus, halfExtent, shadowSize).viewProj;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths away from the light, by twice the polygon's slope plus four of the
    // smallest depth steps. Without it, rounding would make lit surfaces shadow themselves in
    // stripes.
    glPolygonOffset(2.0f, 4.0f);
    // Both programs get the matrix here because the draws send none: drawMesh and drawMeshFaces
    // use shadow, drawInstanced uses shadowInstanced.
    shadow.use();
    shadow.setMat4("uLightVP", lightViewProj);
    shadowInstanced.use();
    shadowInstanced.setMat4("uLightVP", lightViewProj);
    pass = 1;
}

void Renderer::endShadowPass() {
    // Left on, the offset would also shift the depths of the scene pass.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    pass = 0;
}

void Renderer::skipShadowPass() {
    shadowMapLive_ = false;
    pass = 0;
    // In a run of frames without shadows the first one clears the map and the others stop here,
    // until beginShadowPass drops the flag.
    if (shadowMapEmpty_) return;
    // Emptied once, so a draw that still samples the map (a preview) sees no shadow,
    // as it did when every frame cleared it.
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowMapEmpty_ = true;
}

// Builds the variant number from what the frame lacks. With no shadow pass, two lights and dry
// land it is 1 + 0 + 4 = 5. Shadow state, lights and weather must be settled by now, and a bit may
// be set only when the part it removes would add nothing to the picture.
void Renderer::chooseScenePrograms() {
    // The same tests the shader makes on the uniforms setLitUniforms sets.
    const bool haveMask = rainMaskTex != 0;
    // Without a mask, wet and snow count as absent, matching the zeros setLitUniforms sends in
    // that case.
    const bool wetOrSnow = haveMask && (wet > 0.001f || snow > 0.001f);
    const bool plain = !wetOrSnow && !(sea.y > 0.5f) && !(static_cast<float>(thermal) > 0.5f);
    const int variant = (shadowMapLive_ ? 0 : kNoShadowMap) | (lights.empty() ? kNoPointLights : 0) |
                        (plain ? kNoWetSeaThermal : 0);
    litScene_ = &litVariant(variant);
    litInstancedScene_ = &litInstancedVariant(variant);
    waterScene_ = shadowMapLive_ ? &water : &waterUnshadowed_;
}

// ---------------------------------------------------------------------------
// Scene pass
// ---------------------------------------------------------------------------

void Renderer::beginScene(const CameraView& camera, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(0, 0, width, height);
    glClearColor(env.fogColor.r, env.fogColor.g, env.fogColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The sky goes down before the geometry and writes no depth, so whatever is drawn later covers
    // it.
    drawSky(camera, width, height);

    // Units 1 and 0 match the values of uRainMask and uShadowMap in setLitUniforms. Unit 0 is left
    // active, so calling uploadRainMask during the pass would unbind the shadow map from it.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, rainMaskTex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowDepthTex);
    // lit and litInstanced always get the frame's set, whichever variant draws.
    chooseScenePrograms();
    setLitUniforms(lit, camera);
    setLitUniforms(litInstanced, camera);
    // When variant 0 was chosen, the pointer is lit itself, which already has its uniforms.
    if (litScene_ != &lit) setLitUniforms(*litScene_, camera);
    if (litInstancedScene_ != &litInstanced) setLitUniforms(*litInstancedScene_, camera);
    pass = 2;

    if (!capture) return;
    // From here on recordingScene is true, and draws are appended to the block. The frame state is
    // copied by value next to them, so later changes to the renderer's fields do not reach the
    // recording.
    capture->sceneBegun = true;
    capture->layer = 0;
    capture->camera = camera;
    capture->env = env;
    capture->lights = lights;
    capture->spot = spot;
    capture->wet = wet;
    capture->snow = snow;
    capture->sea = sea;
    capture->seaColor = seaColor;
}

void Renderer::drawSky(const CameraView& camera, int width, int height) {
    (void)width;
    const bool anything = env.stars > 0.001f || env.sunDisc.a > 0.001f || env.moonDisc.a > 0.001f;
    // Stars and discs are left out of the thermal view. A height of zero would divide by zero in
    // uPixAng below.
    if (!anything || thermal != 0 || height <= 0) return;

    if (!skyClockStarted_) {
        skyClockStart_ = std::chrono::steady_clock::now();
        skyClockStarted_ = true;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - skyClockStart_).count();

    // The sky is added to the fog colour just cleared, and depth stays untouched. The lines after
    // the draw restore what init set up, which the other draws rely on.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    // Without stars the program that leaves them out draws the same sky.
    ShaderProgram& program = env.stars > 0.0f ? sky : skyWithoutStars_;
    program.use();
    program.setMat4("uInvViewProj", skyInverseViewProj(camera));
    program.setMat4("uTurn", skyTurnMatrix(env.skyTurn));
    program.setFloat("uStars", env.stars);
    // proj[1][1] is 1 / tan(half the vertical field of view), so twice the arctangent of its
    // inverse is the whole angle, and dividing by the height gives radians per pixel. At 90
    // degrees and 1080 rows that is 1.571 / 1080, about 0.00145.
    program.setFloat("uPixAng", 2.0f * std::atan(1.0f / camera.proj[1][1]) / static_cast<float>(height));
    // Wrapped in double precision before the cast. After a day, 86400 s, a float moves in steps of
    // about 0.008 s; below 1000 s the steps stay under 0.0001 s. The time jumps back to 0 every
    // 1000 s.
    program.setFloat("uTime", static_cast<float>(std::fmod(seconds, 1000.0)));
    program.setVec3("uSunDir", env.skySunDir);
    program.setVec3("uMoonDir", env.moonDir);
    program.setVec4("uSunCol", env.sunDisc);
    program.setVec4("uMoonCol", env.moonDisc);
    // The draw needs a vertex array bound even though three vertices cover the screen without
    // using the quad's data.
    glBindVertexArray(quadVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

void Renderer::setLitUniforms(ShaderProgram& program, const CameraView& camera) {
    // Must come first: the direct glUniform calls further down write to whichever program is
    // current.
    program.use();
    program.setMat4("uViewProj", camera.proj * camera.view);
    program.setMat4("uLightVP", lightViewProj);
    program.setVec3("uSunDir", sunDir);
    program.setVec3("uSunColor", env.sunColor);
    // Sky, ground and fog colours are raised to the power 2.2 for lighting in linear space, so 0.5
    // becomes about 0.218, and 0.239 here with the factor 1.1. The sun colour is sent as it is.
    program.setVec3("uSkyColor", toLinear(env.skyColor) * 1.1f);
    program.setVec3("uGroundColor", toLinear(env.groundColor));
    program.setFloat("uAmbient", env.ambient);
    program.setVec3("uCamPos", camera.eye);
    program.setVec3("uFogColor", toLinear(env.fogColor));
    program.setFloat("uFogDensity", env.fogDensity);
    program.setFloat("uShadowTexel", 1.0f / static_cast<float>(shadowSize));
    program.setInt("uShadowMap", 0);

    // Point lights: the 16 nearest the eye when there are more.
    const int count = selectShadingLights(lights, camera.eye, shadingLights_);
    // Sent even when it is zero, since the program would otherwise keep the count of an earlier
    // frame. The light arrays may then stay stale, as no light is counted.
    program.setInt("uLightCount", count);
    if (count > 0) {
        // selectShadingLights must not return more than kMaxShadingLights, or the loop would write
        // past these arrays. Light 2 fills positions 8 to 11, with its radius last, and colors 6
        // to 8.
        float positions[kMaxShadingLights * 4];
        float colors[kMaxShadingLights * 3];
        for (int i = 0; i < count; ++i) {
            const PointLight& l = shadingLights_[static_cast<size_t>(i)];
            positions[i * 4 + 0] = l.pos.x;
            positions[i * 4 + 1] = l.pos.y;
            positions[i * 4 + 2] = l.pos.z;
            positions[i * 4 + 3] = l.radius;
            colors[i * 3 + 0] = l.color.r;
            colors[i * 3 + 1] = l.color.g;
            colors[i * 3 + 2] = l.color.b;
        }
        glUniform4fv(program.uniform("uLightPos"), count, positions);
        glUniform3fv(program.uniform("uLightColor"), count, colors);
    }

    const float spotLength = glm::length(spot.dir);
    // A zero direction falls back to -z, because dividing by its length would send NaN to the
    // shader. The cone cosines packed below need a unit vector to compare with.
    const glm::vec3 spotDir = spotLength > 0.0f ? spot.dir / spotLength : glm::vec3(0.0f, 0.0f, -1.0f);
    // The spare fourth components carry the on flag, the outer cosine and the inner cosine, in
    // that order.
    program.setVec4("uSpotPos", glm::vec4(spot.pos, spot.on ? 1.0f : 0.0f));
    program.setVec4("uSpotDir", glm::vec4(spotDir, spot.outerCos));
    program.setVec4("uSpotColor", glm::vec4(spot.color, spot.innerCos));
    program.setFloat("uSpotRange", spot.range);

    // Without a rain mask nothing can tell roofs from sky, so nothing gets wet.
    const bool haveMask = rainMaskTex != 0;
    program.setFloat("uWet", haveMask ? wet : 0.0f);
    program.setFloat("uSnow", haveMask ? snow : 0.0f);
    program.setFloat("uThermal", static_cast<float>(thermal));
    program.setVec4("uSea", sea);
    program.setVec3("uSeaColor", seaColor);
    program.setFloat("uHeat", heat);
    program.setInt("uRainMask", 1);
    program.setVec4("uMaskXform", rainMaskXform);
    program.setVec2("uMaskSize", glm::vec2(static_cast<float>(rainMaskWidth), static_cast<float>(rainMaskHeight)));
}

void Renderer::drawMesh(const Mesh& mesh, const glm::mat4& model, const glm::vec3& tint) {
    // An empty mesh is neither drawn nor recorded.
    if (mesh.indexCount == 0) return;
    if (recordingScene()) {
        // The record holds the vertex array's name and the index count, not the vertices. It is
        // added before the draw so that a record-only block can return without touching GL.
        capture->meshDraws.push_back({mesh.vao, mesh.indexCount, model, tint, capture->layer, mesh.boundsMin, mesh.boundsMax});
        noteRecordedMesh(mesh.vao);
        if (capture->recordOnly) return;
    }
    // Outside the shadow pass the lit program chosen by the last beginScene is used. The depth
    // program needs just the model matrix, as beginShadowPass gave it the light matrix.
    ShaderProgram& program = pass == 1 ? shadow : *litScene_;
    program.use();
    program.setMat4("uModel", model);
    if (pass != 1) {
        program.setVec3("uTint", tint);
        // setHeat may change the heat between two draws, so a thermal view sends it with each
        // mesh.
        if (thermal != 0) program.setFloat("uHeat", heat);
    }
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indexCount), GL_UNSIGNED_INT, nullptr);
}

void Renderer::drawMeshFaces(const Mesh& mesh, const glm::mat4& model, const FaceGroups& groups, unsigned dirs) {
    if (mesh.indexCount == 0) return;
    // Group d runs from groups[d] to groups[d + 1], so the entry after the last direction must
    // equal the index count. Otherwise the offsets do not describe this mesh, and it is drawn
    // whole.
    const bool grouped = groups[kFaceDirections] == mesh.indexCount;
    if (recordingScene()) {
        MeshDrawRecord record{mesh.vao, mesh.indexCount, model, glm::vec3(1.0f), capture->layer, mesh.boundsMin,
                              mesh.boundsMax};
        if (grouped) record.faceGroups = groups;
        capture->meshDraws.push_back(record);
        noteRecordedMesh(mesh.vao);
        if (capture->recordOnly) return;
    }
    constexpr unsigned kAll = (1u << kFaceDirections) - 1;
    // Each direction adds at most one range, so the array cannot overflow.
    std::array<std::pair<uint32_t, uint32_t>, kFaceDirections> ranges;
    size_t n = 0;
    if (!grouped || (dirs & kAll) == kAll) {
        ranges[n++] = {0, mesh.indexCount};
    } else {
        for (int d = 0; d < kFaceDirections; ++d) {
            const uint32_t first = groups[d], count = groups[d + 1] - first;
            // Offsets that run backwards would make the unsigned count wrap to a huge number; the
            // last test drops such a group.
            if ((dirs & (1u << d)) == 0 || count == 0 || first > groups[d + 1]) continue;
            // Joins a group that starts where the last range ended. With offsets 0, 36, 60, 60, 90
            // and directions 0, 1 and 3 wanted, the range grows from 0-36 to 0-60 and then 0-90,
            // because the empty direction 2 leaves no gap: one draw instead of three.
            if (n > 0 && ranges[n - 1].first + ranges[n - 1].second == first) ranges[n - 1].second += count;
            else ranges[n++] = {first, count};
        }
    }
    if (n == 0) return;
    ShaderProgram& program = pass == 1 ? shadow : *litScene_;
    program.use();
    program.setMat4("uModel", model);
    if (pass != 1) {
        program.setVec3("uTint", glm::vec3(1.0f));
        if (thermal != 0) program.setFloat("uHeat", heat);
    }
    glBindVertexArray(mesh.vao);
    for (size_t k = 0; k < n; ++k) {
        const auto [first, count] = ranges[k];
        // Keeps the draw inside the index buffer. The subtraction cannot wrap once first is known
        // to be below the index count, whereas first + count could.
        if (count == 0 || first >= mesh.indexCount || count > mesh.indexCount - first) continue;
        // The offset is in bytes: index 36 of 32-bit indices starts at byte 144.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
    }
}

void Renderer::drawInstanced(InstancedMesh& mesh) {
    if (mesh.count == 0) return;
    // Tests the pass alone, not recordingScene, because the shadow pass runs before beginScene has
    // marked the scene as begun.
    if (capture && pass == 1) capture->shadowCasters.push_back(mesh.vao);
    if (recordingScene()) {
        InstancedDrawRecord record;
        record.vao = mesh.vao;
        record.version = mesh.version;
        record.layer = capture->layer;
        auto& saved = capture->savedInstances;
        auto it = std::find_if(saved.begin(), saved.end(), [&](const auto& s) { return s.first == mesh.vao; });
        // The block needs each version of an instance buffer once. While the version is unchanged,
        // later records carry just the vertex array and the version, and the data stays with the
        // earlier record.
        const bool alreadySaved = it != saved.end() && it->second == mesh.version && mesh.copyValid;
        if (!alreadySaved) {
            if (!mesh.copyValid) {
                // The data is only on the GPU: read it back once per upload.
                glBindBuffer(GL_ARRAY_BUFFER, mesh.instanceVbo);
                const GLsizeiptr bytes = static_cast<GLsizeiptr>(mesh.count) * sizeof(ModelInstance);
                const void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, bytes, GL_MAP_READ_BIT);
                if (mapped) {
                    const auto* first = static_cast<const ModelInstance*>(mapped);
                    // The copy must be made before the unmap, which ends the life of the mapped
                    // pointer.
                    mesh.copy.assign(first, first + mesh.count);
                    glUnmapBuffer(GL_ARRAY_BUFFER);
                    mesh.copyValid = true;
                }
                glBindBuffer(GL_ARRAY_BUFFER, 0);
            }
            // Set even when the read-back failed. The record then has empty data, which tells it
            // apart from one that relies on data recorded earlier.
            record.hasData = true;
            // A failed read-back must neither pass off an older copy nor mark
            // this version as held.
            if (mesh.copyValid) {
                const size_t n = std::min(static_cast<size_t>(mesh.count), mesh.copy.size());
                record.data.assign(mesh.copy.begin(), mesh.copy.begin() + static_cast<std::ptrdiff_t>(n));
                // The iterator is still good here, as nothing has been added to the list since the
                // search. Storing the new version is what lets the next draw of this buffer skip
                // its data.
                if (it == saved.end()) saved.emplace_back(mesh.vao, mesh.version);
                else it->second = mesh.version;
            }
        }
        capture->instancedDraws.push_back(std::move(record));
        if (capture->recordOnly) return;
    }
    ShaderProgram& program = pass == 1 ? shadowInstanced : *litInstancedScene_;
    program.use();
    glBindVertexArray(mesh.vao);
    // Every instance is the unit cube: 12 triangles, 36 indices, 16 bits each, unlike the 32-bit
    // indices of ordinary meshes. No uModel is set, since placement comes from the instance
    // buffer.
    glDrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr, mesh.count);
}

void Renderer::clearDepth() {
    // Whatever is drawn next lands in front of the world, however near the world's surfaces are.
    glClear(GL_DEPTH_BUFFER_BIT);
    // Later records carry layer 3 instead of the 0 set by beginScene, so a replay can tell which
    // draws came after the depth clear.
    if (capture && pass == 2) capture->layer = 3;
}
