#pragma once
// The keys of the system's INI files.
#include <QString>

// The key's value, or an empty text when the file, section or key is missing.
QString LeIni(const QString& arquivo, const QString& secao, const QString& chave);
// Writes the key into folder + file name (the folder ends with a backslash).
void GravaIni(const QString& valor, const QString& secao, const QString& chave,
              const QString& pasta, const QString& arquivo);
