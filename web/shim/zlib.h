#pragma once
// Stand-in for zlib in the browser build: there is no zlib for WebAssembly here, and the browser
// only plays the built-in levels, whose tile data is not compressed. A compressed layer fails to
// load with the message below instead of the build failing.
typedef unsigned char Bytef;
typedef unsigned int uInt;

enum { Z_OK = 0, Z_STREAM_END = 1, Z_NO_FLUSH = 0, Z_DATA_ERROR = -3, Z_BUF_ERROR = -5 };

typedef struct z_stream_s {
    Bytef* next_in;
    uInt avail_in;
    Bytef* next_out;
    uInt avail_out;
    const char* msg;
} z_stream;

inline int inflateInit2(z_stream* s, int) {
    s->msg = nullptr;
    return Z_OK;
}
inline int inflate(z_stream* s, int) {
    s->msg = "the browser build reads only uncompressed tile data (save the map with CSV or Base64 "
             "(uncompressed) layer format)";
    return Z_DATA_ERROR;
}
inline int inflateEnd(z_stream*) { return Z_OK; }
