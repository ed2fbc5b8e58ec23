"""The stand-in controller service, one module per concern; `service.py` beside this folder runs it."""
