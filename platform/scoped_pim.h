// The owner of an open PIM database, in the manner of scoped_win.h.
#pragma once
#include "pimdb.h"
#include "scoped_win.h"

namespace scoped {

struct PimDatabaseTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { pim_CloseDatabase(h); }
};

}  // namespace scoped

// A database from pim_OpenDatabase (null when it could not be opened).
using ScopedPimDatabase = scoped::Owner<scoped::PimDatabaseTraits>;
