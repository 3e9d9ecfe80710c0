// The request block that carries one view operation to a view library, and
// the two entry points every view library exports.
//
// The block is a typed struct, not an array of 32-bit words, because a
// pointer on 64-bit Linux does not fit a word: word 0 the operation, word 1
// the instance, an explicit out slot for the instance that Open and OpenEx
// create, words 2 to 4 integers, words 5 to 8 pointers, and the OpenEx data
// tail as pointer and length. Handles that
// travel in records or to screens are 32-bit IDs, never pointers.
//
// This header is plain C so that the entry points keep one stable ABI.
#ifndef HOST_RUNTIME_REQUEST_H_
#define HOST_RUNTIME_REQUEST_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QmRequest {
  int32_t operation;        /* word 0: operation code */
  uint32_t instance;        /* word 1: the view instance (a 32-bit handle) */
  uint32_t* out_instance;   /* Open, OpenEx: receives the new instance */
  int32_t word2;            /* field number, mode or flags */
  int32_t word3;            /* index, key, level, count, size, or session */
  int32_t word4;            /* database link, verify flag or direction */
  void* ptr[4];             /* words 5 to 8: buffers and out pointers */
  const void* tail;         /* OpenEx: data handed to the instance */
  size_t tail_length;
} QmRequest;

typedef struct QmIdentify {
  int32_t selector;         /* word 0 */
  int32_t session;          /* word 1: session handle */
  int32_t size;             /* word 2: buffer size */
  void* buffer;             /* word 3 */
  void* second;             /* word 5: second out pointer */
} QmIdentify;

/* A change listener registered through Notify: user data, event number, the
 * view's roto ID as a number, two event arguments, and the listener context
 * given at OpenEx (twice). Returns a view status. The arguments are as wide
 * as a pointer because event 12 (browse set) passes the filter text; every
 * other event passes numbers. */
typedef int16_t (*QmListener)(void* user_data, int32_t event, int32_t roto_number,
                              intptr_t arg1, intptr_t arg2, void* context1, void* context2);

/* Every view library exports exactly these two (and, where a library says so,
 * its block or activation entry points); everything else stays hidden. */
typedef int16_t (*QmRotoEntry)(QmRequest* request);
typedef int16_t (*QmIdentifyEntry)(QmIdentify* block);

/* Marks a symbol a view library exports (it must also be listed in the
 * library's EXPORTS, see qm_view_library); the entry points below carry it,
 * so their definitions are visible whatever the library's default. */
#if defined(__GNUC__)
#define QM_EXPORT __attribute__((visibility("default")))
#else
#define QM_EXPORT
#endif

QM_EXPORT int16_t rotoEntry(QmRequest* request);
QM_EXPORT int16_t identifyEntry(QmIdentify* block);

/* The declaration a library carries of itself, read by the runtime's
 * registry: the roto IDs it serves, its application and its file name. */
typedef struct QmLibraryDeclaration {
  const char* library;          /* e.g. "QMBTDTO" (file lib<library>.so) */
  const char* application;      /* "QM", "YP" */
  const char* const* roto_ids;  /* null-terminated list, e.g. {"QM0403", 0} */
} QmLibraryDeclaration;

/* Another view as the runtime addresses it: the library handle that loading
 * its roto ID gave, and the instance handle that its Open put in the out
 * slot. Both are 32-bit IDs from handle tables; 0 is none, so a zeroed pair
 * is an empty slot. Compose (word 5) receives an array of these. */
typedef struct QmViewHandle {
  uint32_t library;
  uint32_t instance;
} QmViewHandle;

/* The operation codes of the request block (word 0). */
enum {
  QM_OP_OPEN = 0,
  QM_OP_CLOSE = 1,
  QM_OP_COMPOSE_INFO = 2,
  QM_OP_COMPOSE = 3,
  QM_OP_FIELD_COUNT = 4,
  QM_OP_FIELD_BY_INDEX = 5,
  QM_OP_FIELD_ATTRIBS = 6,
  QM_OP_FIELD_INFO = 7,
  QM_OP_GET = 8,
  QM_OP_PUT = 9,
  QM_OP_VERIFY = 10,
  QM_OP_EXISTS = 11,
  QM_OP_DIRTY = 12,
  QM_OP_INIT = 13,
  QM_OP_READ = 14,
  QM_OP_INSERT = 15,
  QM_OP_UPDATE = 16,
  QM_OP_DELETE = 17,
  QM_OP_BROWSE = 18,
  QM_OP_FETCH = 19,
  QM_OP_CAPABILITIES = 20,
  QM_OP_ORDER = 21,
  QM_OP_KEY_COUNT = 22,
  QM_OP_KEY_INFO = 23,
  QM_OP_FIELD_NAME = 24,
  QM_OP_POST = 25,
  QM_OP_CANCEL = 26,
  QM_OP_PRESENTATION = 27,
  QM_OP_CREATE = 28,
  QM_OP_BLK_GET = 29,
  QM_OP_BLK_PUT = 30,
  QM_OP_PROCESS = 31,
  QM_OP_DROP = 32,
  QM_OP_FETCH_LOCK = 33,
  QM_OP_READ_LOCK = 34,
  QM_OP_UNLOCK = 35,
  QM_OP_OPEN_EX = -10000,
  QM_OP_NOTIFY = -10001,
  QM_OP_PERMISSIONS = -10002,
  QM_OP_ID_LIST = -10003,
  QM_OP_NO_OP = -10004,
  QM_OP_FILTER_DELETE = -10050,
  QM_OP_FILTER_FETCH = -10051,
  QM_OP_FILTER_SELECT = -10052,
  QM_OP_FILTER_COUNT = -10053,
  QM_OP_REVISION_CANCEL = -10100,
  QM_OP_REVISION_POST = -10101,
  QM_OP_REVISION_QUERY = -10102,
  QM_OP_REVISION_DIRTY = -10103,
  QM_OP_REVISION_LIST = -10104,
  QM_OP_TABLE_HANDLES = -10149,
  QM_OP_DELETE_ALL = -10150,
  QM_OP_RECORD_CLEAR = -10200,
  QM_OP_RECORD_INIT_EX = -10201,
  QM_OP_FIELD_DESCRIPTION = -10250,
  QM_OP_FIELD_EXISTS = -10251
};

/* Pseudo fields: numbers that Get and Put (and FieldName, for the view's
 * name) accept beside a view's own field numbers. Every view answers them the
 * same way; they are defined here once for views, screens and the client. */
enum {
  QM_FIELD_ETAG = 999999992,            /* 30-character audit stamp */
  QM_FIELD_REVISION_CACHE = 999999993,  /* 16-bit switch */
  QM_FIELD_INSTANCE_WORD = 999999994,   /* 32-bit word */
  QM_FIELD_ALWAYS_ONE = 999999995,      /* 16-bit, always 1 */
  QM_FIELD_REVISION_DIRTY = 999999996,  /* 16-bit */
  QM_FIELD_MODE = 999999997,            /* 16-bit instance mode */
  QM_FIELD_VIEW_NAME = 999999998,       /* FieldName only */
  QM_FIELD_RECORD_TAIL = 999999999      /* stored bytes beyond the definition */
};

/* Every library built by qm_view_library carries its own declaration, the
 * same values the build wrote into the registry, as this hidden symbol. */
#if defined(__GNUC__)
__attribute__((visibility("hidden")))
#endif
extern const QmLibraryDeclaration qm_library_declaration;

#ifdef __cplusplus
}
#endif

#endif  /* HOST_RUNTIME_REQUEST_H_ */
