"""The binding's exceptions."""


class LibraryError(OSError):
    """libdorvel could not be found or loaded, or the file loaded is not
    libdorvel (it lacks one of its functions)."""


class SolveError(Exception):
    """A solve (or a model look-up) that gave a status instead of a number.

    status is the library's status code, text what it means (the words of
    the console program's message); hint, where there is one, what the
    arguments were likely meant to be; what, the words that open the
    message (a bound or a limit says it is one)."""

    def __init__(self, status, text, hint=None, what="the solve failed"):
        message = f"dorvel: {what}: status {status} ({text})"
        super().__init__(message + (f"; {hint}" if hint else ""))
        self.status = status
        self.text = text
        self.hint = hint


class CountsError(SolveError):
    """Counts (or windows) that give no accuracy or no estimate: .status and
    .text as for SolveError, which it is a kind of."""

    def __init__(self, status, text, what):
        Exception.__init__(self, f"dorvel: {what}: status {status} ({text})")
        self.status = status
        self.text = text
        self.hint = None


# Shown and pickled under the names they have always had.
LibraryError.__module__ = SolveError.__module__ = "dorvel"
CountsError.__module__ = "dorvel.counts"
