#pragma once
// A small dBASE III writer for the converter's fixtures: fields, rows as texts (numbers and
// dates as dBASE writes them), deleted rows, the language-driver byte; bytes() can be damaged
// by a test before it is written.
#include "platform/encoding.h"
#include "platform/winpath.h"
#include "support/testprefix.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

struct CampoTeste {
    QByteArray nome;
    char tipo;
    int largura;
    int decimais = 0;
};

class EscritorDbf {
public:
    // idioma: the language-driver byte (0x03 Windows-1252, 0x02 code page 850, 0 none);
    // pagina: the code page the C values are written in.
    explicit EscritorDbf(std::vector<CampoTeste> campos, int idioma = 0x03, int pagina = 1252)
        : m_campos(std::move(campos)), m_idioma(idioma), m_pagina(pagina) {}

    // One value per field: C left-aligned and padded, N/F right-aligned, D "yyyyMMdd", L one
    // letter; a value longer than its field is written as given (a damaged row).
    EscritorDbf& linha(const std::vector<QString>& valores, bool excluida = false)
    {
        QByteArray r(1, excluida ? '*' : ' ');
        for (size_t i = 0; i < m_campos.size(); ++i) {
            const CampoTeste& c = m_campos[i];
            const QString v = i < valores.size() ? valores[i] : QString();
            QByteArray b = c.tipo == 'C' ? plat::toCodePage(v, m_pagina) : v.toLatin1();
            if (b.size() < c.largura) {
                const QByteArray pad(c.largura - b.size(), ' ');
                b = (c.tipo == 'N' || c.tipo == 'F') ? pad + b : b + pad;
            }
            r += b.left(c.largura);
        }
        m_linhas.push_back(r);
        return *this;
    }

    QByteArray bytes() const
    {
        int tamRegistro = 1;
        for (const CampoTeste& c : m_campos) tamRegistro += c.largura;
        const int cabecalho = 32 + 32 * int(m_campos.size()) + 1;
        QByteArray h(32, '\0');
        h[0] = 0x03;
        h[1] = char(126); h[2] = 5; h[3] = 17;
        put32(h, 4, unsigned(m_linhas.size()));
        put16(h, 8, unsigned(cabecalho));
        put16(h, 10, unsigned(tamRegistro));
        h[29] = char(m_idioma);
        for (const CampoTeste& c : m_campos) {
            QByteArray d(32, '\0');
            const QByteArray& n = c.nome;
            for (int i = 0; i < n.size() && i < 11; ++i) d[i] = n[i];
            d[11] = c.tipo;
            d[16] = char(c.largura);
            d[17] = char(c.decimais);
            h += d;
        }
        h += char(0x0D);
        for (const QByteArray& l : m_linhas) h += l;
        h += char(0x1A);
        return h;
    }

    static void put16(QByteArray& b, int i, unsigned v) { b[i] = char(v & 0xFF); b[i + 1] = char((v >> 8) & 0xFF); }
    static void put32(QByteArray& b, int i, unsigned v) { put16(b, i, v & 0xFFFF); put16(b, i + 2, v >> 16); }

    void grava(const QString& winPath) const { gravaBytes(winPath, bytes()); }
    static void gravaBytes(const QString& winPath, const QByteArray& b)
    {
        plat::forceDirectories(plat::extractFilePath(winPath));
        writeHostFile(plat::hostPath(winPath), b);
    }

private:
    std::vector<CampoTeste> m_campos;
    std::vector<QByteArray> m_linhas;
    int m_idioma;
    int m_pagina;
};
