// The internal entry points behind read_image() and read_bmp():
//
//   quarnel_file_kind(path)        what the path names, without reading it:
//                                  list(kind, size, error)
//   quarnel_bmp_image(path, allow) a BMP of any common kind as a grey matrix:
//                                  list(status, problem, needed, size, matrix)
//   quarnel_packed_grey(raster)    a nativeRaster of png or jpeg as the grey
//                                  matrix, bottom row first
//
// Like rbmp, the file is opened, decoded and closed inside the native phase;
// the result list is built once nothing native is held.  The pixel matrix is
// allocated only after the header has shown that the file holds every byte
// it needs, unless the caller allows a truncated file.
#include <cstdint>
#include <cstring>

#include "../analysis/hooks.h"
#include "../host/arguments.h"
#include "../host/barrier.h"
#include "../host/entry_points.h"
#include "../host/named_list.h"
#include "bmp_image.h"
#include "file_source.h"
#include "packed_grey.h"

namespace {

// The name used whole, in the encoding the file system expects; null for
// a missing, NA or empty one.
const char* path_of(SEXP name) {
  if (XLENGTH(name) == 0 || STRING_ELT(name, 0) == NA_STRING ||
      R_CHAR(STRING_ELT(name, 0))[0] == '\0')
    return nullptr;
  return Rf_translateChar(STRING_ELT(name, 0));
}

// Plain data handed out of the native phase.
struct bmp_reading {
  const char* status;  // "ok", "not_regular" file kinds, "not_bmp", ... "truncated"
  char problem[192];
  double needed;
  double size;
  SEXP matrix;
};

const char* header_code(bmp_image_status status) {
  switch (status) {
    case bmp_image_status::ok:
      return "ok";
    case bmp_image_status::not_bmp:
      return "not_bmp";
    case bmp_image_status::unsupported:
      return "unsupported";
    case bmp_image_status::bad_header:
      return "bad_header";
    case bmp_image_status::too_large:
      return "too_large";
  }
  return "bad_header";
}

void read_any_bmp(const char* path, bool allow_truncated, PROTECT_INDEX slot, bmp_reading& out) {
  out.status = "missing";
  if (path == nullptr) return;
  const regular_file file(path);
  const opened_file& f = file.get();
  if (f.kind != file_kind::regular) {
    out.status = file_kind_code(f.kind);
    if (f.error != 0) std::snprintf(out.problem, sizeof out.problem, "%s", std::strerror(f.error));
    return;
  }
  out.size = static_cast<double>(f.size);
  const bmp_source source{f.handle, read_file_at, poll_interrupt};
  const bmp_image_header header = bmp_image_read_header(source);
  out.status = header_code(header.status);
  if (header.status != bmp_image_status::ok) {
    std::snprintf(out.problem, sizeof out.problem, "%s", header.problem);
    return;
  }
  out.needed = static_cast<double>(header.needed_bytes);
  const bool short_file = header.needed_bytes > f.size;
  if (short_file && !allow_truncated) {
    out.status = "truncated";
    return;
  }
  SEXP matrix = R_NilValue;
  r_safe([&] {
    matrix = Rf_allocMatrix(INTSXP, header.height, header.width);
    R_Reprotect(matrix, slot);
  });
  out.matrix = matrix;
  if (!bmp_image_read_pixels(source, header, f.size, NA_INTEGER, INTEGER(matrix))) {
    out.status = "failed";
    std::snprintf(out.problem, sizeof out.problem, "reading the pixel data failed");
    out.matrix = R_NilValue;
    return;
  }
  out.status = short_file ? "truncated" : "ok";
}

}  // namespace

extern "C" SEXP quarnel_file_kind(SEXP file) {
  SEXP name = Rf_protect(Rf_coerceVector(file, STRSXP));
  const char* path = path_of(name);
  // Plain calls that allocate nothing native and raise nothing: no native
  // phase is needed.
  opened_file f{nullptr, file_kind::missing, 0, 0};
  if (path != nullptr) {
    f = open_regular_file(path);
    if (f.handle != nullptr) std::fclose(f.handle);
  }
  static const char* const names[] = {"kind", "size", "error"};
  SEXP result = Rf_protect(named_list(names, 3));
  SET_VECTOR_ELT(result, 0, Rf_mkString(file_kind_code(f.kind)));
  SET_VECTOR_ELT(result, 1, Rf_ScalarReal(static_cast<double>(f.size)));
  SET_VECTOR_ELT(result, 2, Rf_mkString(f.error != 0 ? std::strerror(f.error) : ""));
  Rf_unprotect(2);
  return result;
}

extern "C" SEXP quarnel_bmp_image(SEXP file, SEXP allow_truncated) {
  SEXP name = Rf_protect(Rf_coerceVector(file, STRSXP));
  const char* path = path_of(name);
  const bool allow = flag_argument(allow_truncated, "allow_truncated");

  PROTECT_INDEX slot;
  R_ProtectWithIndex(R_NilValue, &slot);
  bmp_reading out{};
  out.matrix = R_NilValue;
  behind_barrier([&] { read_any_bmp(path, allow, slot, out); });

  static const char* const names[] = {"status", "problem", "needed", "size", "matrix"};
  SEXP result = Rf_protect(named_list(names, 5));
  SET_VECTOR_ELT(result, 0, Rf_mkString(out.status));
  SET_VECTOR_ELT(result, 1, Rf_mkString(out.problem));
  SET_VECTOR_ELT(result, 2, Rf_ScalarReal(out.needed));
  SET_VECTOR_ELT(result, 3, Rf_ScalarReal(out.size));
  SET_VECTOR_ELT(result, 4, out.matrix);
  Rf_unprotect(3);
  return result;
}

extern "C" SEXP quarnel_packed_grey(SEXP raster) {
  SEXP dim = Rf_getAttrib(raster, R_DimSymbol);
  if (TYPEOF(raster) != INTSXP || TYPEOF(dim) != INTSXP || XLENGTH(dim) != 2 ||
      INTEGER(dim)[0] < 0 || INTEGER(dim)[1] < 0 ||
      static_cast<double>(INTEGER(dim)[0]) * INTEGER(dim)[1] != static_cast<double>(XLENGTH(raster)))
    Rf_error("'raster' must be a nativeRaster: an integer matrix of packed pixels");
  const int rows = INTEGER(dim)[0], cols = INTEGER(dim)[1];
  SEXP grey = Rf_protect(Rf_allocMatrix(INTSXP, rows, cols));
  // the packed bits are read as unsigned: an opaque pixel is a negative int
  packed_grey(reinterpret_cast<const std::uint32_t*>(INTEGER(raster)), static_cast<std::size_t>(rows),
              static_cast<std::size_t>(cols), INTEGER(grey));
  Rf_unprotect(1);
  return grey;
}
