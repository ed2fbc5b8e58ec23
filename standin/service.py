#!/usr/bin/env python3
"""Plinkard stand-in controller service.

Speaks the controller protocol on its standard streams (one JSON object per
line) with simulated Spotify playback: three sample tracks, volume, presets,
the volume cycle, listening actions with duck and fade timers, notices and
synthetic spectrum frames. Standard library only. The shell starts it as
`python -I -B -S service.py`, which leaves the script's folder off the import
path, so this entry point puts it back for the `controller` package beside it.

Environment (see README.md): QUORVANE_TOKEN (required), and for tests the
PLINKARD_STANDIN_* variables that pick a fault scenario, the clock and a log.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from controller.protocol import main  # noqa: E402 (the path above comes first)

if __name__ == "__main__":
    sys.exit(main())
