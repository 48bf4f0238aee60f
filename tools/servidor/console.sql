-- The SQL console's roles on the office's server (README, "The SQL console's role").
-- Run once in the office's database, as the postgres user:
--
--     psql -d folha -v ON_ERROR_STOP=1 -f console.sql
--
-- The office role is folha and the console's role folha_console: where yours are named
-- otherwise, change both names throughout this file first.
--
-- Each company folder's console statements run as a role of that folder only
-- (folha_console_ and 16 hexadecimal digits), made here the first time the console is used
-- on the folder: it logs in with folha_console's password, reads and changes the rows of
-- that folder's tables and nothing else, creates nothing and reaches no other session.

-- Only the roles given CONNECT log in; nobody else makes temporary or lasting objects.
DO $$ BEGIN
    EXECUTE format('REVOKE ALL ON DATABASE %I FROM PUBLIC', current_database());
END $$;
REVOKE CREATE ON SCHEMA public FROM PUBLIC;

-- Functions that make lasting objects (large objects), reach other sessions (notifications,
-- signals, advisory locks) or change a setting from inside a statement (set_config: a query
-- text run by another function could raise its own work memory): the office role keeps the
-- notifications, the advisory locks and set_config it works with; nobody else may run any of them.
DO $$
DECLARE
    f regprocedure;
BEGIN
    FOR f IN SELECT p.oid FROM pg_proc p
             WHERE p.pronamespace = 'pg_catalog'::regnamespace
               AND (p.proname IN ('lo_creat', 'lo_create', 'lo_from_bytea', 'lo_import', 'lo_put', 'lo_truncate',
                                  'lo_truncate64', 'lo_unlink', 'lowrite', 'pg_notify', 'pg_cancel_backend',
                                  'pg_terminate_backend', 'set_config')
                    OR p.proname LIKE 'pg\_advisory\_%' OR p.proname LIKE 'pg\_try\_advisory\_%')
    LOOP
        EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', f);
        IF f::text LIKE 'pg_notify(%' OR f::text LIKE '%advisory%' OR f::text LIKE 'set_config(%' THEN
            EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO folha', f);
        END IF;
    END LOOP;
END $$;

-- The maker of the console roles. The office role may only call it: it needs no CREATEROLE
-- (which would let it alter every other role of the server).
CREATE SCHEMA IF NOT EXISTS paymora_console;
REVOKE ALL ON SCHEMA paymora_console FROM PUBLIC;
GRANT USAGE ON SCHEMA paymora_console TO folha;

CREATE OR REPLACE FUNCTION paymora_console.papel(esquema text) RETURNS text
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
    papel text := 'folha_console_' || substr(md5(current_database() || '.' || esquema), 1, 16);
    senha text := (SELECT rolpassword FROM pg_authid WHERE rolname = 'folha_console');
    nome text;
    valor text;
BEGIN
    -- Only the catalogue is read: this runs as postgres, and the office role owns every table,
    -- view and function of the folders (its list of folders among them) and could replace any
    -- of them with one that runs its own code here. A folder's schema is the office role's, is
    -- named as the program names them and holds the layer's table of tables.
    IF esquema IS NULL OR esquema !~ '^[a-z0-9_]{1,63}$' OR esquema IN ('public', 'paymora', 'paymora_console')
       OR NOT EXISTS (SELECT 1 FROM pg_namespace n JOIN pg_class c ON c.relnamespace = n.oid
                      WHERE n.nspname = esquema AND n.nspowner = (SELECT oid FROM pg_roles WHERE rolname = 'folha')
                        AND c.relname = '_pm_tables' AND c.relkind = 'r') THEN
        RAISE EXCEPTION 'o esquema % não é de uma pasta', esquema;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = papel) THEN
        EXECUTE format('CREATE ROLE %I LOGIN NOINHERIT CONNECTION LIMIT 10', papel);
        EXECUTE format('COMMENT ON ROLE %I IS %L', papel, 'console SQL: ' || current_database() || '.' || esquema);
        -- What one statement may write in temporary files (its sorts and hashes).
        EXECUTE format('ALTER ROLE %I SET temp_file_limit = %L', papel, '256MB');
        EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I', current_database(), papel);
    END IF;
    -- How long its statements, its lock waits and its idle transactions last (a lock it holds
    -- stops every workstation that needs that table), given also to a role made before.
    FOR nome, valor IN VALUES ('statement_timeout', '30s'), ('lock_timeout', '10s'),
                              ('idle_in_transaction_session_timeout', '10s') LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_db_role_setting s, unnest(s.setconfig) c
                       WHERE s.setrole = (SELECT oid FROM pg_roles WHERE rolname = papel) AND s.setdatabase = 0
                         AND split_part(c, '=', 1) = nome) THEN
            EXECUTE format('ALTER ROLE %I SET %I = %L', papel, nome, valor);
        END IF;
    END LOOP;
    IF (SELECT rolpassword FROM pg_authid WHERE rolname = papel) IS DISTINCT FROM senha THEN
        EXECUTE format('ALTER ROLE %I PASSWORD %L', papel, senha);
    END IF;
    RETURN papel;
END $f$;
REVOKE ALL ON FUNCTION paymora_console.papel(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION paymora_console.papel(text) TO folha;
