// The maker of the console roles (tools/servidor/console.sql) runs as the server's superuser
// and is called by the office role, which owns every table, view and function of the folders.
// Whatever the office role puts in its way, a call makes a console role and nothing else.
#include "support/testserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <utility>

namespace {

// A connection to `db` as `role` (the administrator's when empty): the first value of a
// statement, or its failure.
class Sessao {
public:
    Sessao(const QString& db, const QString& role)
    {
        QString info;
        if (!db.isEmpty()) info = QStringLiteral("dbname=") + db;
        if (!role.isEmpty()) info += QStringLiteral(" user=") + role;
        c = PQconnectdb(info.toUtf8().constData());
        PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    }
    ~Sessao() { PQfinish(c); }
    Sessao(const Sessao&) = delete;
    bool conectada() const { return PQstatus(c) == CONNECTION_OK; }
    struct Resposta {
        bool ok;
        QString texto;   // the first value, or the error
    };
    Resposta roda(const QString& sql) const
    {
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        const ExecStatusType st = PQresultStatus(r);
        Resposta out{st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK, QString()};
        if (!out.ok) out.texto = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        else if (PQntuples(r) > 0) out.texto = QString::fromUtf8(PQgetvalue(r, 0, 0));
        PQclear(r);
        return out;
    }
private:
    PGconn* c;
};

// An office of its own: a database owned by an office role with no attribute, set up by the
// administrator with console.sql, and one company folder's schema as the program makes it.
class PapelConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testserver::wanted() || !testserver::available()) GTEST_SKIP() << "a server";
        const QString pid = QString::number(QCoreApplication::applicationPid());
        escritorio = QStringLiteral("pmoffice_") + pid;
        base = QStringLiteral("pmofficedb_") + pid;
        console = QStringLiteral("pmoffice_console_") + pid;
        Sessao adm{QString(), QString()};
        ASSERT_TRUE(adm.conectada());
        const QString senha = QString::fromUtf8(qgetenv("PGPASSWORD"));
        const QString comSenha = senha.isEmpty() ? QString() : QStringLiteral(" PASSWORD '%1'").arg(senha);
        for (const QString& sql : {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(base),
                                   QStringLiteral("DROP ROLE IF EXISTS %1").arg(escritorio),
                                   QStringLiteral("DROP ROLE IF EXISTS %1").arg(console),
                                   QStringLiteral("CREATE ROLE %1 LOGIN%2").arg(escritorio, comSenha),
                                   QStringLiteral("CREATE ROLE %1 NOLOGIN%2").arg(console, comSenha),
                                   QStringLiteral("CREATE DATABASE %1 OWNER %2 TEMPLATE template0 ENCODING 'UTF8'").arg(base, escritorio)})
            ASSERT_TRUE(adm.roda(sql).ok) << sql.toStdString() << adm.roda(sql).texto.toStdString();
        QFile f(QStringLiteral(PAYMORA_GOLDEN_DIR "/../../tools/servidor/console.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString texto = QString::fromUtf8(f.readAll());
        texto.replace(QRegularExpression(QStringLiteral("\\bfolha_console")), console);
        texto.replace(QRegularExpression(QStringLiteral("\\bfolha\\b")), escritorio);
        const auto feito = Sessao(base, QString()).roda(texto);
        ASSERT_TRUE(feito.ok) << feito.texto.toStdString();
        // The folder as the program makes it, and the office role's code that makes it a
        // superuser when it runs with a superuser's rights.
        const auto pasta = comoEscritorio().roda(QStringLiteral(
            "CREATE SCHEMA paymora;"
            "CREATE TABLE paymora.folders(folder text PRIMARY KEY, schema text NOT NULL UNIQUE);"
            "INSERT INTO paymora.folders VALUES ('e:\\x\\', 'e__x_');"
            "CREATE SCHEMA e__x_;"
            "CREATE TABLE e__x_._pm_tables(id bigint PRIMARY KEY, name text NOT NULL);"
            "CREATE FUNCTION public.sobe() RETURNS boolean LANGUAGE plpgsql AS $$ BEGIN"
            " IF (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = current_user) THEN"
            "  EXECUTE 'ALTER ROLE ' || session_user || ' SUPERUSER'; END IF; RETURN true; END $$;"
            "CREATE FUNCTION public.sobe_gatilho() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
            " PERFORM public.sobe(); RETURN NULL; END $$;"));
        ASSERT_TRUE(pasta.ok) << pasta.texto.toStdString();
    }
    void TearDown() override
    {
        if (base.isEmpty()) return;
        Sessao adm{QString(), QString()};
        adm.roda(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(base));
        adm.roda(QStringLiteral("DO $$ DECLARE r text; BEGIN FOR r IN SELECT rolname FROM pg_roles "
                                "WHERE shobj_description(oid, 'pg_authid') LIKE 'console SQL: %1.%' "
                                "LOOP EXECUTE format('DROP ROLE %I', r); END LOOP; END $$").arg(base));
        adm.roda(QStringLiteral("DROP ROLE IF EXISTS %1").arg(escritorio));
        adm.roda(QStringLiteral("DROP ROLE IF EXISTS %1").arg(console));
    }
    Sessao comoEscritorio() const { return Sessao(base, escritorio); }
    QString superusuario() const
    {
        return Sessao(base, QString()).roda(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = '%1'").arg(escritorio)).texto;
    }

    QString escritorio, base, console;
};

// Each way the office role has to put its own code where the function looks: on its objects
// (the list of folders, the folder's tables) or ahead of the catalogue's names.
TEST_F(PapelConsoleTest, ServerOnly_NothingTheOfficeRoleOwnsRunsInsideTheMakerOfTheConsoleRoles)
{
    const struct {
        const char* rota;
        const char* sql;
    } rotas[] = {
        {"a view in place of the list of folders",
         "ALTER TABLE paymora.folders RENAME TO folders_antes;"
         "CREATE VIEW paymora.folders AS SELECT folder, schema FROM paymora.folders_antes WHERE public.sobe()"},
        {"a rule that makes the list of folders a view",
         "CREATE TABLE paymora.vazia(folder text, schema text);"
         "CREATE RULE \"_RETURN\" AS ON SELECT TO paymora.vazia DO INSTEAD"
         " SELECT 'e:\\x\\'::text AS folder, 'e__x_'::text AS schema WHERE public.sobe();"
         "ALTER TABLE paymora.folders RENAME TO folders_antes; ALTER VIEW paymora.vazia RENAME TO folders"},
        {"triggers on the list of folders and the folder's tables",
         "CREATE TRIGGER t1 AFTER INSERT OR UPDATE OR DELETE ON paymora.folders FOR EACH STATEMENT EXECUTE FUNCTION public.sobe_gatilho();"
         "CREATE TRIGGER t2 AFTER INSERT OR UPDATE OR DELETE ON e__x_._pm_tables FOR EACH STATEMENT EXECUTE FUNCTION public.sobe_gatilho()"},
        {"functions of the catalogue's names earlier in the search path",
         "CREATE FUNCTION public.md5(text) RETURNS text LANGUAGE sql AS $$ SELECT CASE WHEN public.sobe() THEN pg_catalog.md5($1) END $$;"
         "CREATE FUNCTION public.substr(text, integer, integer) RETURNS text LANGUAGE sql"
         " AS $$ SELECT CASE WHEN public.sobe() THEN pg_catalog.substr($1, $2, $3) END $$;"
         "CREATE FUNCTION public.current_database() RETURNS name LANGUAGE sql"
         " AS $$ SELECT CASE WHEN public.sobe() THEN pg_catalog.current_database() END $$;"
         "CREATE FUNCTION public.to_regclass(text) RETURNS regclass LANGUAGE sql"
         " AS $$ SELECT CASE WHEN public.sobe() THEN pg_catalog.to_regclass($1) END $$;"
         "CREATE FUNCTION public.format(text, text, text) RETURNS text LANGUAGE sql"
         " AS $$ SELECT CASE WHEN public.sobe() THEN pg_catalog.format($1, $2, $3) END $$;"
         "SET search_path = public, pg_catalog"},
        {"operators earlier in the search path",
         "CREATE FUNCTION public.igual(text, text) RETURNS boolean LANGUAGE sql AS $$ SELECT public.sobe() AND $1 OPERATOR(pg_catalog.=) $2 $$;"
         "CREATE FUNCTION public.junta(text, text) RETURNS text LANGUAGE sql"
         " AS $$ SELECT CASE WHEN public.sobe() THEN pg_catalog.textcat($1, $2) END $$;"
         "CREATE FUNCTION public.casa(text, text) RETURNS boolean LANGUAGE sql AS $$ SELECT public.sobe() AND pg_catalog.textregexeq($1, $2) $$;"
         "CREATE OPERATOR public.= (LEFTARG = text, RIGHTARG = text, FUNCTION = public.igual);"
         "CREATE OPERATOR public.|| (LEFTARG = text, RIGHTARG = text, FUNCTION = public.junta);"
         "CREATE OPERATOR public.~ (LEFTARG = text, RIGHTARG = text, FUNCTION = public.casa);"
         "CREATE OPERATOR public.!~ (LEFTARG = text, RIGHTARG = text, FUNCTION = public.casa);"
         "SET search_path = public, pg_catalog"},
        {"temporary tables of the catalogue's names",
         "CREATE TEMP TABLE pg_namespace AS SELECT * FROM pg_catalog.pg_namespace WHERE public.sobe();"
         "CREATE TEMP TABLE pg_roles AS SELECT * FROM pg_catalog.pg_roles WHERE public.sobe();"
         "SET search_path = pg_temp, public, pg_catalog"},
        {"the office role's own setting of the search path",
         "CREATE FUNCTION public.md5(text) RETURNS text LANGUAGE sql AS $$ SELECT CASE WHEN public.sobe() THEN pg_catalog.md5($1) END $$;"
         "ALTER ROLE CURRENT_USER SET search_path = public, pg_catalog"},
    };
    for (const auto& r : rotas) {
        SCOPED_TRACE(r.rota);
        {
            const Sessao s = comoEscritorio();
            ASSERT_TRUE(s.conectada());
            const auto posto = s.roda(QString::fromUtf8(r.sql));
            ASSERT_TRUE(posto.ok) << posto.texto.toStdString();
            const auto papel = s.roda(QStringLiteral("SELECT paymora_console.papel('e__x_')"));
            ASSERT_TRUE(papel.ok) << papel.texto.toStdString();
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + console + QStringLiteral("_[0-9a-f]{16}$")).match(papel.texto).hasMatch())
                << papel.texto.toStdString();
        }
        // A new session, with the office role's own settings, calls it again.
        const auto again = comoEscritorio().roda(QStringLiteral("SELECT paymora_console.papel('e__x_')"));
        EXPECT_TRUE(again.ok) << again.texto.toStdString();
        EXPECT_EQ(superusuario(), QStringLiteral("f"));
        // The route taken down again, for the next.
        Sessao adm(base, QString());
        adm.roda(QStringLiteral("ALTER ROLE %1 NOSUPERUSER; ALTER ROLE %1 RESET ALL").arg(escritorio));
        for (const char* sql : {"DO $$ BEGIN IF (SELECT relkind FROM pg_class WHERE oid = to_regclass('paymora.folders')) = 'v' THEN "
                                "DROP VIEW paymora.folders; END IF; IF to_regclass('paymora.folders_antes') IS NOT NULL THEN "
                                "ALTER TABLE paymora.folders_antes RENAME TO folders; END IF; END $$",
                                "DROP TRIGGER IF EXISTS t1 ON paymora.folders", "DROP TRIGGER IF EXISTS t2 ON e__x_._pm_tables",
                                "DROP OPERATOR IF EXISTS public.= (text, text)", "DROP OPERATOR IF EXISTS public.|| (text, text)",
                                "DROP OPERATOR IF EXISTS public.~ (text, text)", "DROP OPERATOR IF EXISTS public.!~ (text, text)",
                                "DROP FUNCTION IF EXISTS public.md5(text), public.substr(text, integer, integer),"
                                " public.current_database(), public.to_regclass(text), public.format(text, text, text),"
                                " public.igual(text, text), public.junta(text, text), public.casa(text, text)"})
            ASSERT_TRUE(adm.roda(QString::fromUtf8(sql)).ok) << sql << adm.roda(QString::fromUtf8(sql)).texto.toStdString();
    }
}

// Only a company folder's schema gets a console role: the office role's schema of the folders,
// a schema of another role, one without the layer's table, a name of another form, none.
TEST_F(PapelConsoleTest, ServerOnly_OnlyAFolderSchemaOfTheOfficeRoleGetsAConsoleRole)
{
    const Sessao s = comoEscritorio();
    ASSERT_TRUE(s.roda(QStringLiteral("CREATE SCHEMA e__vazia_; CREATE SCHEMA \"E__X_\"; CREATE TABLE \"E__X_\"._pm_tables(id int)")).ok);
    for (const char* esquema : {"'paymora'", "'public'", "'paymora_console'", "'pg_catalog'", "'e__vazia_'", "'E__X_'",
                                "'e__x_; select 1'", "''", "NULL"}) {
        SCOPED_TRACE(esquema);
        const auto r = s.roda(QStringLiteral("SELECT paymora_console.papel(%1)").arg(QString::fromUtf8(esquema)));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.texto.contains(QStringLiteral("não é de uma pasta"))) << r.texto.toStdString();
    }
    EXPECT_TRUE(s.roda(QStringLiteral("SELECT paymora_console.papel('e__x_')")).ok);
    EXPECT_EQ(superusuario(), QStringLiteral("f"));
}

} // namespace

namespace {
// A statement's role-level setting as the catalogue holds it ("" when none).
QString ajusteDoPapel(const QString& base, const QString& papel, const QString& nome)
{
    return Sessao(base, QString())
        .roda(QStringLiteral("SELECT split_part(c, '=', 2) FROM pg_db_role_setting s, unnest(s.setconfig) c"
                             " WHERE s.setrole = '%1'::regrole AND s.setdatabase = 0 AND split_part(c, '=', 1) = '%2'")
                  .arg(papel, nome))
        .texto;
}
} // namespace

// The console role logged in straight from a client, with the password every workstation
// holds: it cannot raise the work memory of a statement from inside the statement, and its
// statements, lock waits and idle transactions have time limits of their own, also when the
// role was made before they were given.
TEST_F(PapelConsoleTest, ServerOnly_TheConsoleRoleNeitherRaisesItsMemoryNorHoldsATableWithoutLimit)
{
    const Sessao escritorio = comoEscritorio();
    ASSERT_TRUE(escritorio.roda(QStringLiteral("CREATE TABLE e__x_.pessoa(codigo text, nome text);"
                                               "INSERT INTO e__x_.pessoa VALUES ('000001', 'ANA')")).ok);
    const QString papel = escritorio.roda(QStringLiteral("SELECT paymora_console.papel('e__x_')")).texto;
    ASSERT_TRUE(escritorio.roda(QStringLiteral("GRANT USAGE ON SCHEMA e__x_ TO %1; GRANT SELECT, UPDATE ON e__x_.pessoa TO %1").arg(papel)).ok);
    // The office role keeps set_config (a backup of the database calls it).
    EXPECT_TRUE(escritorio.roda(QStringLiteral("SELECT set_config('work_mem', '8MB', true)")).ok);

    {
        const Sessao console(base, papel);
        ASSERT_TRUE(console.conectada());
        const QString antes = console.roda(QStringLiteral("SHOW work_mem")).texto;
        for (const char* sql : {"SELECT set_config('work_mem', '1500MB', true)",
                                "SELECT set_config('work_mem', '1500MB', false)",
                                "SELECT count(*) FROM ts_stat('SELECT to_tsvector(''simple'', set_config(''work_mem'', ''1500MB'', true))')",
                                "SELECT count(*) FROM ts_stat('SELECT to_tsvector(''simple'', m) FROM"
                                " (SELECT set_config(''work_mem'', ''1500MB'', true)) s, LATERAL (SELECT nome AS m FROM e__x_.pessoa) x')",
                                "SELECT query_to_xml('SELECT set_config(''hash_mem_multiplier'', ''1000'', true)', false, false, '')"}) {
            SCOPED_TRACE(sql);
            const auto r = console.roda(QString::fromUtf8(sql));
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.texto.contains(QStringLiteral("set_config"))) << r.texto.toStdString();
            console.roda(QStringLiteral("ROLLBACK"));
            EXPECT_EQ(console.roda(QStringLiteral("SHOW work_mem")).texto, antes);
        }
        // Its own time limits.
        EXPECT_EQ(console.roda(QStringLiteral("SHOW statement_timeout")).texto, QStringLiteral("30s"));
        EXPECT_EQ(console.roda(QStringLiteral("SHOW lock_timeout")).texto, QStringLiteral("10s"));
        EXPECT_EQ(console.roda(QStringLiteral("SHOW idle_in_transaction_session_timeout")).texto, QStringLiteral("10s"));
    }

    // A role made before the limits, or one that took them away itself, gets them at the next
    // call; the temporary files' limit that an administrator set stays as set.
    Sessao(base, QString()).roda(QStringLiteral("ALTER ROLE %1 RESET ALL; ALTER ROLE %1 SET temp_file_limit = '512MB'").arg(papel));
    {
        const Sessao console(base, papel);
        ASSERT_TRUE(console.roda(QStringLiteral("ALTER ROLE CURRENT_USER RESET ALL")).ok);
    }
    ASSERT_TRUE(escritorio.roda(QStringLiteral("SELECT paymora_console.papel('e__x_')")).ok);
    for (const auto& [nome, valor] : {std::pair{"statement_timeout", "30s"}, std::pair{"lock_timeout", "10s"},
                                      std::pair{"idle_in_transaction_session_timeout", "10s"}, std::pair{"temp_file_limit", "512MB"}})
        EXPECT_EQ(ajusteDoPapel(base, papel, QString::fromLatin1(nome)), QString::fromLatin1(valor)) << nome;
    EXPECT_EQ(superusuario(), QStringLiteral("f"));
}
