// Image reading shared by the vision stand-ins: what a pixel of the tracking stand-in's synthetic
// scene shows (each region there has a fixed NV21 colour), the shares of a frame's contents, and
// NV21 frames to JPEG. Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/native/abi/SegmentationAbi.h"

namespace standin::vision {

// Label of the NV21 pixel (u, v) of a width x height frame (Y plane then interleaved V/U).
platform::native::SegLabel PixelLabel(const uint8_t* nv21, int width, int height, int u, int v);

// Shares of a frame, each 0..1, counted on every second pixel of every second row.
struct FrameShares {
  double people = 0, tree = 0, building = 0, ground = 0, sky = 0, car = 0;
  double edge = 0;      // pixels whose luma steps by more than kEdgeStep to the right or below
  double gray = 0;      // pixels without colour (chroma near neutral)
  double meanLuma = 0;  // 0..255
};
inline constexpr int kEdgeStep = 24;
FrameShares MeasureFrame(const uint8_t* nv21, int width, int height);

// Shares of the labels of a label mask (count / size).
void MeasureLabels(const uint8_t* mask, int width, int height, FrameShares& shares);

// JPEG (quality 90, 4:2:0) of an NV21 frame; empty on failure.
std::vector<uint8_t> Nv21ToJpeg(const uint8_t* nv21, int width, int height);

// Largest frame side the stand-ins accept.
inline constexpr int kMaxFrameSide = 8192;
// True when width x height is a frame the stand-ins can read (positive, even, bounded).
bool ValidFrameSize(int width, int height);

}  // namespace standin::vision
