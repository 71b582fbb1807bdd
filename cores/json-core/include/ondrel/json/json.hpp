#pragma once

// Everything of the JSON layer: writer, reader, generic value, typed records.
#include "ondrel/json/codec.hpp"
#include "ondrel/json/error.hpp"
#include "ondrel/json/pick.hpp"
#include "ondrel/json/reader.hpp"
#include "ondrel/json/value.hpp"
#include "ondrel/json/writer.hpp"
