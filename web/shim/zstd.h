#pragma once
// Stand-in for zstd in the browser build (see zlib.h here): every decompression fails with a
// message that says why.
#include <cstddef>

#include "zstd_errors.h"

typedef struct ZSTD_DCtx_s {
    int unused;
} ZSTD_DCtx;

inline ZSTD_DCtx* ZSTD_createDCtx() {
    static ZSTD_DCtx context;
    return &context;
}
inline std::size_t ZSTD_freeDCtx(ZSTD_DCtx*) { return 0; }
inline std::size_t ZSTD_decompressDCtx(ZSTD_DCtx*, void*, std::size_t, const void*, std::size_t) {
    return static_cast<std::size_t>(-1); // an error code
}
inline unsigned ZSTD_isError(std::size_t code) { return code == static_cast<std::size_t>(-1); }
inline ZSTD_ErrorCode ZSTD_getErrorCode(std::size_t) { return ZSTD_error_GENERIC; }
inline const char* ZSTD_getErrorName(std::size_t) {
    return "the browser build reads only uncompressed tile data (save the map with CSV or Base64 "
           "(uncompressed) layer format)";
}
