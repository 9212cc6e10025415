// Access to the two screen-effect fields the replay rewrites in a stored FrameView:
// the projection and the fresh-damage strength. The post stage's record has named
// them `proj`/`hurt` and `projection`/`damage`; these helpers accept either, so the
// replay does not depend on which one is built.
#pragma once
#include <cstring>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

template <class View>
void setViewProjection(View& view, const glm::mat4& proj) {
    if constexpr (requires { view.proj = proj; }) {
        view.proj = proj;
    } else {
        std::memcpy(view.projection, glm::value_ptr(proj), sizeof(float) * 16);
    }
}

template <class View>
glm::mat4 viewProjection(const View& view) {
    if constexpr (requires { glm::mat4(view.proj); }) {
        return view.proj;
    } else {
        glm::mat4 m(0.0f);
        std::memcpy(glm::value_ptr(m), view.projection, sizeof(float) * 16);
        return m;
    }
}

template <class View>
void setViewHurt(View& view, float hurt) {
    if constexpr (requires { view.hurt = hurt; }) {
        view.hurt = hurt;
    } else {
        view.damage = hurt;
    }
}

template <class View>
float viewHurt(const View& view) {
    if constexpr (requires { float(view.hurt); }) {
        return view.hurt;
    } else {
        return view.damage;
    }
}
