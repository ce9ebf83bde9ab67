// Math implementation lives here.
