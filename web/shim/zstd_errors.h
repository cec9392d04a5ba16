#pragma once
// Stand-in for zstd's error codes in the browser build (see zstd.h here).
typedef enum { ZSTD_error_no_error = 0, ZSTD_error_GENERIC = 1, ZSTD_error_dstSize_tooSmall = 70 } ZSTD_ErrorCode;
