-- dorvel 1.0 to 1.1: the judgement counts, the estimate with its 99% range
-- and the bound. CREATE EXTENSION dorvel installs 1.0 and then this.
\echo Use "ALTER EXTENSION dorvel UPDATE TO '1.1'" to load this file. \quit

-- The costs in the planner's units as in 1.0 (a solve is 100): an estimate
-- takes about forty solves' time, the bound about a dozen.

CREATE FUNCTION dorvel_counts_accuracy(n300 float8, n100 float8, n50 float8, nmiss float8)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_counts_accuracy'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION dorvel_estimate(n300 float8, n100 float8, n50 float8, nmiss float8,
                                w300 float8, w100 float8, w50 float8,
                                count_misses boolean DEFAULT false)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_estimate'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 4000;

CREATE FUNCTION dorvel_estimate_low(n300 float8, n100 float8, n50 float8, nmiss float8,
                                    w300 float8, w100 float8, w50 float8,
                                    count_misses boolean DEFAULT false)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_estimate_low'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 4000;

CREATE FUNCTION dorvel_estimate_high(n300 float8, n100 float8, n50 float8, nmiss float8,
                                     w300 float8, w100 float8, w50 float8,
                                     count_misses boolean DEFAULT false)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_estimate_high'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 4000;

CREATE FUNCTION dorvel_estimate_status(n300 float8, n100 float8, n50 float8, nmiss float8,
                                       w300 float8, w100 float8, w50 float8,
                                       count_misses boolean DEFAULT false)
  RETURNS int4 AS 'MODULE_PATHNAME', 'dorvel_pg_estimate_status'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 4000;

CREATE FUNCTION dorvel_bound(accuracy float8, circles float8, w300 float8, w100 float8,
                             w50 float8)
  RETURNS float8 AS 'MODULE_PATHNAME', 'dorvel_pg_bound'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 1000;
