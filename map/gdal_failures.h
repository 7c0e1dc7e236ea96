// GDAL's failures as grainmap-map reports them: in its own one-line messages, never as GDAL's
// own lines on standard error.
//
// Contract:
//  1. collect_gdal_failures (at the start, before any GDAL call) makes GDAL quiet and keeps the
//     first failure message it reports after each forget_gdal_failures, from whatever thread
//     (its compression threads too); warnings and debug messages are dropped.
//  2. gdal_failure gives that message without the trailing period GDAL often adds, or
//     `otherwise` when there was none since the last forget.
#pragma once

#include <string>
#include <string_view>

namespace grainmap::map {

void collect_gdal_failures();

void forget_gdal_failures();

bool gdal_failed();

std::string gdal_failure(std::string_view otherwise);

}  // namespace grainmap::map
