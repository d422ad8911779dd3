#pragma once
// The renderer's shader library: the GLSL sources of src/render/shaders, built into the program.
//
// Function pairs and their bindings (buffers are storage buffers unless a pipeline gives a vertex
// layout; "redModeFlag" is a Boolean constant of every fragment function, and of both functions of the
// general pair):
//   vertexPoints / fragmentPoints      buffer 0 PointsVertexIn list, 1 matrix; points
//   vertexBalls / fragmentBalls        buffer 0 BallInfo per instance, 1 four BallVertex, 2 matrix;
//                                      fragment texture 0 sprite; strip of 4, instanced
//   vertexLines / fragmentLines        buffer 0 matrix, 1 LineSegment per instance, 2 LineUniforms;
//                                      strip of 4, instanced
//   vertexTextured / fragmentTextured  buffer 0 four TexturedVertex, 1 matrix; fragment texture 0;
//                                      strip of 4
//   vertex_clear_depth / fragment_clear_depth  buffer 1 identity matrix; strip of 4 over the viewport,
//                                      writes the far depth 1.0
//   vertexSkybox / fragmentSkybox      vertex layout position 0, uv 3 (buffer 0); buffer 1 matrix,
//                                      2 colour float4; fragment texture 20 sky; indexed triangles
//   vertex_general / fragment_general  constants "specularFlag", "darkSideFlag", "normalMapFlag",
//                                      "cubeMapFlag", "redModeFlag" in both functions; vertex layout
//                                      position 0, normal 1, tangent 2, uv 3 (buffer 0); vertex buffers
//                                      3 model, 4 view, 5 projection, 6 normal matrix (three float4
//                                      columns), 7 projection x view x model; fragment buffers 0 Light
//                                      list, 1 light count, 2 eye position float4, 8 Eclipser list,
//                                      9 eclipser count, 10 reflectance; fragment textures 0 base,
//                                      1 specular, 2 dark side, 3 normal map (cube maps with
//                                      "cubeMapFlag", sampled by model-space direction); indexed triangles
// Matrices are single-precision 4 x 4, column-major, 64 bytes.

#include <vector>

#include "gpu/Library.h"

namespace orvella {

// Every source file of the shader folder (generated at build time).
const std::vector<gpu::ShaderSource>& builtInShaderSources();

// A new library over the built-in sources.
gpu::Library makeShaderLibrary();

} // namespace orvella
