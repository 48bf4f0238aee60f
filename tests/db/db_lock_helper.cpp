// Another workstation on the same data folder, driven by the lock tests:
//   db_lock_helper FOLDER TABLE CODE hold       edits the row CODE, says "LOCKED", then on the
//                                               line "post" sets NOME to "B" and posts, says "POSTED"
//   db_lock_helper FOLDER TABLE - exclusive     opens the table exclusively, says "OPEN"
//   db_lock_helper FOLDER TABLE CODE insert     posts a row CODE, says "POSTED"
//   db_lock_helper FOLDER TABLE P append N      on the line "go" appends N rows with codes P00001,
//                                               P00002, ... one Post each, says "POSTED N"; a
//                                               Post waits at most 0.5 s for the database
//   db_lock_helper FOLDER TABLE CODE increment N   on the line "go" adds 1 to the number in NOME
//                                               of row CODE N times (Edit/Post, a lock conflict
//                                               retried), says "DONE N"
//   db_lock_helper FOLDER TABLE - walk N        on the line "go" walks the table N times, adding 1
//                                               to the number in NOME of each row (a lock conflict
//                                               retried), says "DONE N"
//   db_lock_helper FOLDER TABLE P claim N       on the line "go" appends rows P00001 ... P0000N,
//                                               counting the keys found taken, says
//                                               "POSTED n TAKEN m"
//   db_lock_helper FOLDER TABLE CODE batch      in one write batch: posts a row CODE, sets NOME
//                                               of every other row to "B", creates table NOVA,
//                                               edits the first row again (lock held), says "BATCH"
// and waits for the end of its input before it ends.
#include "data/db.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) return 2;
    try {
        plat::Table t(QString::fromUtf8(argv[1]), QString::fromUtf8(argv[2]));
        const std::string mode = argv[4];
        if (mode == "exclusive") {
            t.setExclusive(true);
            t.open();
            std::cout << "OPEN" << std::endl;
        } else if (mode == "append" && argc == 6) {
            plat::setBusyTimeout(500);
            t.open();
            std::string line;
            if (!std::getline(std::cin, line) || line != "go") return 2;
            const int n = std::atoi(argv[5]);
            for (int i = 1; i <= n; ++i) {
                t.append();
                t.fieldByName("CODIGO").setAsString(QString::fromUtf8(argv[3]) + QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
                t.fieldByName("NOME").setAsString(QStringLiteral("N"));
                t.post();
            }
            std::cout << "POSTED " << n << std::endl;
        } else if ((mode == "increment" || mode == "claim" || mode == "walk") && argc == 6) {
            // Many small posts: the test is about lost updates and keys, not about syncs.
            plat::setDurability(plat::Durability::CrashSafe);
            t.open();
            std::string line;
            if (!std::getline(std::cin, line) || line != "go") return 2;
            const int n = std::atoi(argv[5]);
            // Adds 1 to NOME of the row in hand (of row CODE, found again after each conflict).
            const auto addOne = [&](bool find) {
                for (;;) {
                    if (find && !t.findKey({{"CODIGO", QString::fromUtf8(argv[3])}})) return false;
                    try {
                        t.edit();
                        break;
                    } catch (const plat::LockConflict&) {
                    }
                }
                t.fieldByName("NOME").setAsInteger(t.fieldByName("NOME").asInteger() + 1);
                t.post();
                return true;
            };
            int posted = 0, taken = 0;
            for (int i = 1; i <= n; ++i) {
                if (mode == "walk") {
                    for (t.first(); !t.eof(); t.next()) addOne(false);
                    ++posted;
                    continue;
                }
                if (mode == "claim") {
                    t.append();
                    t.fieldByName("CODIGO").setAsString(QString::fromUtf8(argv[3]) + QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
                    t.fieldByName("NOME").setAsString(QStringLiteral("N"));
                    try {
                        t.post();
                        ++posted;
                    } catch (const plat::KeyViolation&) {
                        t.cancel();
                        ++taken;
                    }
                    continue;
                }
                if (!addOne(true)) return 3;
                ++posted;
            }
            if (mode == "claim") std::cout << "POSTED " << posted << " TAKEN " << taken << std::endl;
            else std::cout << "DONE " << posted << std::endl;
        } else if (mode == "batch") {
            // Never committed: the test kills the process mid-batch.
            static plat::WriteBatch batch(QString::fromUtf8(argv[1]));
            t.open();
            for (t.first(); !t.eof(); t.next()) {
                t.edit();
                t.fieldByName("NOME").setAsString(QStringLiteral("B"));
                t.post();
            }
            t.append();
            t.fieldByName("CODIGO").setAsString(QString::fromUtf8(argv[3]));
            t.post();
            plat::TableDef nova = t.defs();
            nova.name = QStringLiteral("NOVA");
            nova.fields = {t.fieldDefs()[0]};
            plat::Database(QString::fromUtf8(argv[1])).createTable(nova);
            t.first();
            t.edit();
            std::cout << "BATCH" << std::endl;
        } else if (mode == "insert") {
            t.open();
            t.append();
            t.fieldByName("CODIGO").setAsString(QString::fromUtf8(argv[3]));
            t.post();
            std::cout << "POSTED" << std::endl;
        } else {
            t.open();
            if (!t.findKey({{"CODIGO", QString::fromUtf8(argv[3])}})) return 3;
            t.edit();
            std::cout << "LOCKED" << std::endl;
        }
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line == "post") {
                t.fieldByName("NOME").setAsString(QStringLiteral("B"));
                t.post();
                std::cout << "POSTED" << std::endl;
            }
        }
    } catch (const plat::DbError& e) {
        std::cout << "ERROR " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
