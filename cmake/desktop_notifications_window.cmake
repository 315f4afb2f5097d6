# Sources and tests of the notification and window services.
