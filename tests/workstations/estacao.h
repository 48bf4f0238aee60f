#pragma once
// The other workstation of the workstation tests: the helper estacao_helper, a process of its
// own on the same company folder, and the figures the tests print for the report.
#include "support/testserver.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <iostream>

// The other workstation: one line out, one line in (see estacao_helper.cpp).
class Estacao {
public:
    explicit Estacao(const QStringList& args)
    {
        p.setProgram(QStringLiteral(ESTACAO_HELPER));
        p.setArguments(args);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start();
        iniciou = p.waitForStarted(10000);
    }
    ~Estacao()
    {
        if (p.state() == QProcess::NotRunning) return;
        p.closeWriteChannel();
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    Estacao(const Estacao&) = delete;
    // The next line it says; "" when it says nothing for that long or ended.
    QString linha(int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!p.canReadLine()) {
            if (p.state() == QProcess::NotRunning || t.elapsed() > ms) return QString();
            p.waitForReadyRead(int(std::max<qint64>(1, ms - t.elapsed())));
        }
        return QString::fromUtf8(p.readLine()).trimmed();
    }
    // Lines until one that starts with the text (that one included).
    QStringList ate(const QString& inicio, int ms = 30000)
    {
        QStringList r;
        for (QString l = linha(ms); !l.isNull(); l = linha(ms)) {
            r << l;
            if (l.startsWith(inicio)) return r;
        }
        return r;
    }
    void diz(const QByteArray& l)
    {
        p.write(l + '\n');
        p.waitForBytesWritten(5000);
    }
    // Ends its input and waits for it to finish.
    bool termina(int ms = 30000)
    {
        p.closeWriteChannel();
        return p.waitForFinished(ms);
    }
    bool iniciou = false;
    QProcess p;
};

// The figures of a test, printed for the report.
inline void Figura(const char* nome, qint64 valor, const char* unidade = "ms")
{
    std::cout << "[figura] " << (testserver::wanted() ? "server " : "sqlite ") << nome << " = " << valor << ' ' << unidade
              << std::endl;
    ::testing::Test::RecordProperty(nome, std::to_string(valor));
}
