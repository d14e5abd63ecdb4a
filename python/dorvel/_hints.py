"""The hint beside a failed solve whose target is above 1, in the words
and numbers that every other front end prints (text/src/hints.cpp)."""

import decimal

_FRACTION = "the target accuracy is a fraction between 0 and 1: "


def _exact(value):
    """The shortest digits that read back as value, as an exact decimal."""
    with decimal.localcontext() as context:
        context.prec = 800
        return decimal.Decimal(repr(value)).normalize()


def shown_number(value):
    """value in the fewest digits that read back, written as C++'s
    to_chars writes it: plain or with an exponent, whichever is shorter
    (plain on a tie)."""
    digits = _exact(value)
    plain = format(digits, "f")
    significant = len(digits.as_tuple().digits)
    scientific = format(value, f".{significant - 1}e")
    return plain if len(plain) <= len(scientific) else scientific


def target_above_one(target):
    """The hint for a target above 1: "95% is 0.95" up to 100, else "150 is
    above 1"; None for any other target."""
    if type(target) not in (int, float) or not target > 1.0:
        return None
    target = float(target)
    if target <= 100.0:
        with decimal.localcontext() as context:
            context.prec = 800
            fraction = format(_exact(target).scaleb(-2).normalize(), "f")
        return f"{_FRACTION}{shown_number(target)}% is {fraction}"
    return f"{_FRACTION}{shown_number(target)} is above 1"
