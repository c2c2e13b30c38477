@echo off
rem Starts the cutting workbench and opens its page in the default browser.
rem Closing this window stops the workbench.
cd /d "%~dp0"
"%~dp0cutting-host.exe" serve --open
if errorlevel 1 pause
