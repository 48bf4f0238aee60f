#pragma once
// Free routines shared by every subsystem: INI keys, text helpers, user and host.
#include <QDate>
#include <QString>

// Day zero of the date fields: a blank date reads as 30/12/1899.
inline QDate DataZero() { return QDate(1899, 12, 30); }

// The key's value, or an empty text when the file, section or key is missing.
QString LeIni(const QString& arquivo, const QString& secao, const QString& chave);
// Writes the key into folder + file name (the folder ends with a backslash).
void GravaIni(const QString& valor, const QString& secao, const QString& chave,
              const QString& pasta, const QString& arquivo);

QString SoNumeros(const QString& texto);
QString CompletaEsquerda(const QString& texto, int tamanho, QChar caracter);
QString CompletaDireita(const QString& texto, int tamanho, QChar caracter);
QString FormataCpfCnpj(const QString& texto);
// Year and month, "YYYYMM"; an invalid date counts as day zero.
QString AnoMesData(const QDate& data);

QString ObtemUsuarioWindows();
QString ObtemIp();
