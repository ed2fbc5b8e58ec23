"""The protocol's version and line limits, the refusal a method raises, and the
number checks every part uses."""

import math


PROTOCOL_VERSION = 1


REQUEST_LINE_LIMIT = 1 << 20


# The shell refuses a line of more than this many bytes counting its "\n".
SHELL_LINE_LIMIT = 8388608


SHELL_NESTING_LIMIT = 128  # arrays and objects, the message itself included


class ServiceError(Exception):
    """A refusal whose text goes back to the caller as the error message."""


def is_int(value):
    return type(value) is int


def is_number(value):
    return type(value) in (int, float) and math.isfinite(value)


def round_half_up(x):
    return int(math.floor(x + 0.5))


def clamp(x, lo, hi):
    return lo if x < lo else hi if x > hi else x


def whole_seconds_left(seconds):
    # A hair of float error must not show one more second.
    return max(0, int(math.ceil(seconds - 1e-9)))
