// The echo test view (ZZ0001): records every request it gets and answers
// the status the test chose. Its controls are the library's explicit
// exports, reached with dlsym.
#pragma once

#include <stdint.h>

#include "host/runtime/request.h"

extern "C" {

struct EchoRecord {
  int32_t operation;
  uint32_t instance;
  int32_t word2;
  int32_t word3;
  int32_t word4;
  const void* ptr[4];
  int32_t compose_count;    // ComposeHandleCount() during the call
  int32_t current_session;  // CurrentSession() during the call
};

// Every later request of `operation` answers `status` until changed; all
// other requests answer 0. EchoAnswer(0, 0) resets.
typedef void (*EchoAnswerFn)(int32_t operation, int16_t status);
// Copies up to `max` records of the requests since the last call and
// forgets them; answers how many there were.
typedef int (*EchoTakeLogFn)(EchoRecord* out, int max);
// The declaration the build compiled into the library.
typedef const QmLibraryDeclaration* (*EchoDeclarationFn)();
}

// Fields Get answers on an echo instance.
enum EchoField { kEchoTail = 1, kEchoFlags = 2, kEchoSession = 3 };
