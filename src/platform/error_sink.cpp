/*
 * Storing the number first keeps lastError current even when the handler throws.
 */
#include "platform/error_sink.h"

void reportError(ErrorSink& sink, int number) {
  sink.lastError = number;
  if (sink.handler) sink.handler(number);
}
