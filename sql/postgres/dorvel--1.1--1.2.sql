-- dorvel 1.1 to 1.2: the limit, the core estimate and the fit check, and
-- the pooled estimate over many plays as aggregates (GROUP BY, parallel
-- plans, window frames). CREATE EXTENSION dorvel installs 1.0 and then
-- the updates.
\echo Use "ALTER EXTENSION dorvel UPDATE TO '1.2'" to load this file. \quit

-- Costs in 1.0's units (a solve is 100): the limit takes from about 20
-- solves' time (over 1,000 circles) to some 250 (over 10,000), the fit
-- check two estimates' (the overall and the core one, 4000 each in 1.1).

CREATE FUNCTION dorvel_limit(accuracy float8, circles float8, w300 float8, w100 float8,
                             w50 float8)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_limit'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 10000;

CREATE FUNCTION dorvel_limit_status(accuracy float8, circles float8, w300 float8, w100 float8,
                                    w50 float8)
  RETURNS int4 AS 'MODULE_PATHNAME', 'dorvel_pg_limit_status'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 10000;

CREATE FUNCTION dorvel_core(n300 float8, n100 float8, n50 float8, nmiss float8, w300 float8, w100 float8, w50 float8,
    count_misses boolean DEFAULT false)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_core'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 8000;

CREATE FUNCTION dorvel_core_low(n300 float8, n100 float8, n50 float8, nmiss float8, w300 float8, w100 float8, w50 float8,
    count_misses boolean DEFAULT false)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_core_low'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 8000;

CREATE FUNCTION dorvel_core_high(n300 float8, n100 float8, n50 float8, nmiss float8, w300 float8, w100 float8, w50 float8,
    count_misses boolean DEFAULT false)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_core_high'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 8000;

CREATE FUNCTION dorvel_core_status(n300 float8, n100 float8, n50 float8, nmiss float8, w300 float8, w100 float8, w50 float8,
    count_misses boolean DEFAULT false)
  RETURNS int4 AS 'MODULE_PATHNAME', 'dorvel_pg_core_status'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 8000;

CREATE FUNCTION dorvel_fit_p(n300 float8, n100 float8, n50 float8, nmiss float8, w300 float8, w100 float8, w50 float8,
    count_misses boolean DEFAULT false)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_fit_p'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 8000;

-- The pooled estimate. The state is the pool, in the aggregate's memory
-- (internal); between parallel workers it travels as bytes. A group's
-- state takes about 260 bytes and 115 more a windows triple (the pool is
-- the library's, outside work_mem's accounting); SSPACE says six triples
-- to the planner, which would take an internal state for 8 kB. The support
-- functions are not STRICT: a row with a NULL argument is left out, and
-- a group starts from no state.

CREATE TYPE dorvel_pool_result AS (deviation float8, low float8, high float8, core float8,
                                   core_low float8, core_high float8, core_status int4,
                                   plays float8, circles float8, status int4, message text);

CREATE FUNCTION dorvel_pool_add(state internal, n300 float8, n100 float8, n50 float8, nmiss float8, w300 float8, w100 float8, w50 float8)
  RETURNS internal AS 'MODULE_PATHNAME', 'dorvel_pg_pool_add'
  LANGUAGE C IMMUTABLE PARALLEL SAFE;

CREATE FUNCTION dorvel_pool_add(state internal, n300 float8, n100 float8, n50 float8, nmiss float8, w300 float8, w100 float8, w50 float8,
    count_misses boolean)
  RETURNS internal AS 'MODULE_PATHNAME', 'dorvel_pg_pool_add'
  LANGUAGE C IMMUTABLE PARALLEL SAFE;

CREATE FUNCTION dorvel_pool_remove(state internal, n300 float8, n100 float8, n50 float8, nmiss float8, w300 float8, w100 float8, w50 float8)
  RETURNS internal AS 'MODULE_PATHNAME', 'dorvel_pg_pool_remove'
  LANGUAGE C IMMUTABLE PARALLEL SAFE;

CREATE FUNCTION dorvel_pool_remove(state internal, n300 float8, n100 float8, n50 float8, nmiss float8, w300 float8, w100 float8, w50 float8,
    count_misses boolean)
  RETURNS internal AS 'MODULE_PATHNAME', 'dorvel_pg_pool_remove'
  LANGUAGE C IMMUTABLE PARALLEL SAFE;

CREATE FUNCTION dorvel_pool_combine(state internal, other internal)
  RETURNS internal AS 'MODULE_PATHNAME', 'dorvel_pg_pool_combine'
  LANGUAGE C IMMUTABLE PARALLEL SAFE;

CREATE FUNCTION dorvel_pool_serialize(state internal)
  RETURNS bytea AS 'MODULE_PATHNAME', 'dorvel_pg_pool_serialize'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION dorvel_pool_deserialize(bytes bytea, state internal)
  RETURNS internal AS 'MODULE_PATHNAME', 'dorvel_pg_pool_deserialize'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION dorvel_pool_final_estimate(state internal)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_pool_final_estimate'
  LANGUAGE C IMMUTABLE PARALLEL SAFE COST 4000;

CREATE FUNCTION dorvel_pool_final_low(state internal)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_pool_final_low'
  LANGUAGE C IMMUTABLE PARALLEL SAFE COST 4000;

CREATE FUNCTION dorvel_pool_final_high(state internal)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_pool_final_high'
  LANGUAGE C IMMUTABLE PARALLEL SAFE COST 4000;

CREATE FUNCTION dorvel_pool_final_status(state internal)
  RETURNS int4 AS 'MODULE_PATHNAME', 'dorvel_pg_pool_final_status'
  LANGUAGE C IMMUTABLE PARALLEL SAFE COST 4000;

CREATE FUNCTION dorvel_pool_final_core(state internal)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_pool_final_core'
  LANGUAGE C IMMUTABLE PARALLEL SAFE COST 4000;

CREATE FUNCTION dorvel_pool_final_core_low(state internal)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_pool_final_core_low'
  LANGUAGE C IMMUTABLE PARALLEL SAFE COST 4000;

CREATE FUNCTION dorvel_pool_final_core_high(state internal)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_pool_final_core_high'
  LANGUAGE C IMMUTABLE PARALLEL SAFE COST 4000;

CREATE FUNCTION dorvel_pool_final_result(state internal)
  RETURNS dorvel_pool_result AS 'MODULE_PATHNAME', 'dorvel_pg_pool_final_result'
  LANGUAGE C IMMUTABLE PARALLEL SAFE COST 4000;

CREATE AGGREGATE dorvel_pool_estimate(float8, float8, float8, float8, float8, float8, float8) (
  SFUNC = dorvel_pool_add, STYPE = internal, SSPACE = 1000, FINALFUNC = dorvel_pool_final_estimate,
  COMBINEFUNC = dorvel_pool_combine, SERIALFUNC = dorvel_pool_serialize,
  DESERIALFUNC = dorvel_pool_deserialize,
  MSFUNC = dorvel_pool_add, MINVFUNC = dorvel_pool_remove, MSTYPE = internal,
  MFINALFUNC = dorvel_pool_final_estimate, PARALLEL = SAFE);

CREATE AGGREGATE dorvel_pool_estimate(float8, float8, float8, float8, float8, float8, float8, boolean) (
  SFUNC = dorvel_pool_add, STYPE = internal, SSPACE = 1000, FINALFUNC = dorvel_pool_final_estimate,
  COMBINEFUNC = dorvel_pool_combine, SERIALFUNC = dorvel_pool_serialize,
  DESERIALFUNC = dorvel_pool_deserialize,
  MSFUNC = dorvel_pool_add, MINVFUNC = dorvel_pool_remove, MSTYPE = internal,
  MFINALFUNC = dorvel_pool_final_estimate, PARALLEL = SAFE);

CREATE AGGREGATE dorvel_pool_estimate_low(float8, float8, float8, float8, float8, float8, float8) (
  SFUNC = dorvel_pool_add, STYPE = internal, SSPACE = 1000, FINALFUNC = dorvel_pool_final_low,
  COMBINEFUNC = dorvel_pool_combine, SERIALFUNC = dorvel_pool_serialize,
  DESERIALFUNC = dorvel_pool_deserialize,
  MSFUNC = dorvel_pool_add, MINVFUNC = dorvel_pool_remove, MSTYPE = internal,
  MFINALFUNC = dorvel_pool_final_low, PARALLEL = SAFE);

CREATE AGGREGATE dorvel_pool_estimate_low(float8, float8, float8, float8, float8, float8, float8, boolean) (
  SFUNC = dorvel_pool_add, STYPE = internal, SSPACE = 1000, FINALFUNC = dorvel_pool_final_low,
  COMBINEFUNC = dorvel_pool_combine, SERIALFUNC = dorvel_pool_serialize,
  DESERIALFUNC = dorvel_pool_deserialize,
  MSFUNC = dorvel_pool_add, MINVFUNC = dorvel_pool_remove, MSTYPE = internal,
  MFINALFUNC = dorvel_pool_final_low, PARALLEL = SAFE);

CREATE AGGREGATE dorvel_pool_estimate_high(float8, float8, float8, float8, float8, float8, float8) (
  SFUNC = dorvel_pool_add, STYPE = internal, SSPACE = 1000, FINALFUNC = dorvel_pool_final_high,
  COMBINEFUNC = dorvel_pool_combine, SERIALFUNC = dorvel_pool_serialize,
  DESERIALFUNC = dorvel_pool_deserialize,
  MSFUNC = dorvel_pool_add, MINVFUNC = dorvel_pool_remove, MSTYPE = internal,
  MFINALFUNC = dorvel_pool_final_high, PARALLEL = SAFE);

CREATE AGGREGATE dorvel_pool_estimate_high(float8, float8, float8, float8, float8, float8, float8, boolean) (
  SFUNC = dorvel_pool_add, STYPE = internal, SSPACE = 1000, FINALFUNC = dorvel_pool_final_high,
  COMBINEFUNC = dorvel_pool_combine, SERIALFUNC = dorvel_pool_serialize,
  DESERIALFUNC = dorvel_pool_deserialize,
  MSFUNC = dorvel_pool_add, MINVFUNC = dorvel_pool_remove, MSTYPE = internal,
  MFINALFUNC = dorvel_pool_final_high, PARALLEL = SAFE);

CREATE AGGREGATE dorvel_pool_estimate_status(float8, float8, float8, float8, float8, float8, float8) (
  SFUNC = dorvel_pool_add, STYPE = internal, SSPACE = 1000, FINALFUNC = dorvel_pool_final_status,
  COMBINEFUNC = dorvel_pool_combine, SERIALFUNC = dorvel_pool_serialize,
  DESERIALFUNC = dorvel_pool_deserialize,
  MSFUNC = dorvel_pool_add, MINVFUNC = dorvel_pool_remove, MSTYPE = internal,
  MFINALFUNC = dorvel_pool_final_status, PARALLEL = SAFE);

CREATE AGGREGATE dorvel_pool_estimate_status(float8, float8, float8, float8, float8, float8, float8, boolean) (
  SFUNC = dorvel_pool_add, STYPE = internal, SSPACE = 1000, FINALFUNC = dorvel_pool_final_status,
  COMBINEFUNC = dorvel_pool_combine, SERIALFUNC = dorvel_pool_serialize,
  DESERIALFUNC = dorvel_pool_deserialize,
  MSFUNC = dorvel_pool_add, MINVFUNC = dorvel_pool_remove, MSTYPE = internal,
  MFINALFUNC = dorvel_pool_final_status, PARALLEL = SAFE);

CREATE AGGREGATE dorvel_pool_core(float8, float8, float8, float8, float8, float8, float8) (
  SFUNC = dorvel_pool_add, STYPE = internal, SSPACE = 1000, FINALFUNC = dorvel_pool_final_core,
  COMBINEFUNC = dorvel_pool_combine, SERIALFUNC = dorvel_pool_serialize,
  DESERIALFUNC = dorvel_pool_deserialize,
  MSFUNC = dorvel_pool_add, MINVFUNC = dorvel_pool_remove, MSTYPE = internal,
  MFINALFUNC = dorvel_pool_final_core, PARALLEL = SAFE);

CREATE AGGREGATE dorvel_pool_core(float8, float8, float8, float8, float8, float8, float8, boolean) (
  SFUNC = dorvel_pool_add, STYPE = internal, SSPACE = 1000, FINALFUNC = dorvel_pool_final_core,
  COMBINEFUNC = dorvel_pool_combine, SERIALFUNC = dorvel_pool_serialize,
  DESERIALFUNC = dorvel_pool_deserialize,
  MSFUNC = dorvel_pool_add, MINVFUNC = dorvel_pool_remove, MSTYPE = internal,
  MFINALFUNC = dorvel_pool_final_core, PARALLEL = SAFE);

CREATE AGGREGATE dorvel_pool_core_low(float8, float8, float8, float8, float8, float8, float8) (
  SFUNC = dorvel_pool_add, STYPE = internal, SSPACE = 1000, FINALFUNC = dorvel_pool_final_core_low,
  COMBINEFUNC = dorvel_pool_combine, SERIALFUNC = dorvel_pool_serialize,
  DESERIALFUNC = dorvel_pool_deserialize,
  MSFUNC = dorvel_pool_add, MINVFUNC = dorvel_pool_remove, MSTYPE = internal,
  MFINALFUNC = dorvel_pool_final_core_low, PARALLEL = SAFE);

CREATE AGGREGATE dorvel_pool_core_low(float8, float8, float8, float8, float8, float8, float8, boolean) (
  SFUNC = dorvel_pool_add, STYPE = internal, SSPACE = 1000, FINALFUNC = dorvel_pool_final_core_low,
  COMBINEFUNC = dorvel_pool_combine, SERIALFUNC = dorvel_pool_serialize,
  DESERIALFUNC = dorvel_pool_deserialize,
  MSFUNC = dorvel_pool_add, MINVFUNC = dorvel_pool_remove, MSTYPE = internal,
  MFINALFUNC = dorvel_pool_final_core_low, PARALLEL = SAFE);

CREATE AGGREGATE dorvel_pool_core_high(float8, float8, float8, float8, float8, float8, float8) (
  SFUNC = dorvel_pool_add, STYPE = internal, SSPACE = 1000, FINALFUNC = dorvel_pool_final_core_high,
  COMBINEFUNC = dorvel_pool_combine, SERIALFUNC = dorvel_pool_serialize,
  DESERIALFUNC = dorvel_pool_deserialize,
  MSFUNC = dorvel_pool_add, MINVFUNC = dorvel_pool_remove, MSTYPE = internal,
  MFINALFUNC = dorvel_pool_final_core_high, PARALLEL = SAFE);

CREATE AGGREGATE dorvel_pool_core_high(float8, float8, float8, float8, float8, float8, float8, boolean) (
  SFUNC = dorvel_pool_add, STYPE = internal, SSPACE = 1000, FINALFUNC = dorvel_pool_final_core_high,
  COMBINEFUNC = dorvel_pool_combine, SERIALFUNC = dorvel_pool_serialize,
  DESERIALFUNC = dorvel_pool_deserialize,
  MSFUNC = dorvel_pool_add, MINVFUNC = dorvel_pool_remove, MSTYPE = internal,
  MFINALFUNC = dorvel_pool_final_core_high, PARALLEL = SAFE);

CREATE AGGREGATE dorvel_pool(float8, float8, float8, float8, float8, float8, float8) (
  SFUNC = dorvel_pool_add, STYPE = internal, SSPACE = 1000, FINALFUNC = dorvel_pool_final_result,
  COMBINEFUNC = dorvel_pool_combine, SERIALFUNC = dorvel_pool_serialize,
  DESERIALFUNC = dorvel_pool_deserialize,
  MSFUNC = dorvel_pool_add, MINVFUNC = dorvel_pool_remove, MSTYPE = internal,
  MFINALFUNC = dorvel_pool_final_result, PARALLEL = SAFE);

CREATE AGGREGATE dorvel_pool(float8, float8, float8, float8, float8, float8, float8, boolean) (
  SFUNC = dorvel_pool_add, STYPE = internal, SSPACE = 1000, FINALFUNC = dorvel_pool_final_result,
  COMBINEFUNC = dorvel_pool_combine, SERIALFUNC = dorvel_pool_serialize,
  DESERIALFUNC = dorvel_pool_deserialize,
  MSFUNC = dorvel_pool_add, MINVFUNC = dorvel_pool_remove, MSTYPE = internal,
  MFINALFUNC = dorvel_pool_final_result, PARALLEL = SAFE);
