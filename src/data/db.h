#pragma once
// The data layer: tables, cursors, indexes, record locks and local SQL over one SQLite file
// per data folder ("paymora.sqlite" in the folder), or over a schema of a PostgreSQL server
// for the folders that "C:\Paymora\Servidor.ini" [Servidor] puts there. No engine type
// appears here: both backends keep the same contract.
//
// Storage rules: A text is UTF-8 TEXT (empty text is NULL, trailing blanks kept, longer than
// its size refused or cut as the data set asks); N REAL; S, I, + INTEGER (ranges enforced);
// D TEXT "yyyy-mm-dd"; T TEXT "hh:mm:ss[.zzz]"; L INTEGER 0/1. Text keys compare byte-wise
// on UTF-8, which is code point order: it equals Windows-1252 byte order except for the
// characters that code page keeps at 0x80-0x9F (euro sign, curly quotes, dashes, S/Z caron,
// OE ligature, Y diaeresis); accented letters sort alike in both.
//
// Durability: WAL journal; by default every Post is synced to disk before it returns.
// A WriteBatch gathers many writes into one transaction, synced once at its commit.
// SQLite on a network share is unsafe (its locks do not hold there): a SQLite data folder
// must be on a local disk; offices with several machines put their folders on the server.
// Each piece has a header of its own; this one includes them all.
#include "data/dbbatch.h"
#include "data/dbbulk.h"
#include "data/dbdatabase.h"
#include "data/dbdataset.h"
#include "data/dbdefs.h"
#include "data/dberrors.h"
#include "data/dbfolderlock.h"
#include "data/dbquery.h"
#include "data/dbsettings.h"
#include "data/dbtable.h"
