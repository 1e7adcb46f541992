#pragma once
// How a mesh looks: a colour (with alpha), a main texture with its offset and
// tiling, and how it blends. A renderer draws its mesh once per material of
// its list, in order, so a translucent second material lies over the first
// (the pulsing highlight of the item to use). Materials are values: changing
// one in a renderer's list changes that renderer only.

#include <span>
#include <string>

#include "platform/core/Math.h"

struct EnumName;
template <typename T>
class FieldTable;

enum class MaterialMode {
    Opaque,       // writes depth; alpha ignored
    Transparent,  // alpha-blended over what is behind, drawn after the opaque meshes
    Additive      // adds its colour x alpha (glows)
};
std::span<const EnumName> EnumNames(MaterialMode);

struct Material {
    std::string name;
    Color color = Color::White();
    // A texture by name: content/textures/NAME.png, or one the back end makes
    // ("checker", "wood", "tiles", "carpet", "fabric", "stripes", "dots", "noise").
    // Empty: plain colour.
    std::string mainTexture;
    Vector2 mainTextureOffset;          // in texture widths, wraps
    Vector2 mainTextureScale = {1, 1};  // repeats across the mesh
    MaterialMode mode = MaterialMode::Opaque;
    bool unlit = false;  // ignores the lights (screens, glows, signs)
    float rim = 0.0f;    // 0..1: brighter towards the silhouette (highlights)

    static void Reflect(FieldTable<Material>& t);
};
