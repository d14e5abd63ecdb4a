-- dorvel 1.0: the solve, the model and the status texts of libdorvel.
\echo Use "CREATE EXTENSION dorvel" to load this file. \quit

-- A solve costs about what a hundred simple operators do (COST 100, in
-- units of cpu_operator_cost), so that the planner spreads a scan that
-- solves many rows over parallel workers; the status text costs one.

CREATE TYPE dorvel_result AS (x float8, deviation float8, status int4, message text);

CREATE FUNCTION dorvel_x(accuracy float8, circles float8, w300 float8, w100 float8, w50 float8)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_x'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 100;

CREATE FUNCTION dorvel_deviation(accuracy float8, circles float8, w300 float8, w100 float8,
                                 w50 float8)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_deviation'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 100;

CREATE FUNCTION dorvel_status(accuracy float8, circles float8, w300 float8, w100 float8,
                              w50 float8)
  RETURNS int4 AS 'MODULE_PATHNAME', 'dorvel_pg_status'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 100;

CREATE FUNCTION dorvel_accuracy(x float8, circles float8, w300 float8, w100 float8, w50 float8)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_accuracy'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 100;

CREATE FUNCTION dorvel_status_text(status int4)
  RETURNS text AS 'MODULE_PATHNAME', 'dorvel_pg_status_text'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION dorvel_solve(accuracy float8, circles float8, w300 float8, w100 float8,
                             w50 float8)
  RETURNS dorvel_result AS 'MODULE_PATHNAME', 'dorvel_pg_solve'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 100;
