/*
 * Defines the single metadata object that JsonParser reads into and writes from.
 */
#include "ResultMetadata.h"

ResultMetadata g_resultMetadata;

ResultMetadata::ResultMetadata() = default;
