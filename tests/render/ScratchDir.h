#pragma once
// The render tests' scratch folder: the shared one, under the name these tests use.
#include "support/TestFiles.h"

using ScratchDir = ledge::test::ScratchFolder;
