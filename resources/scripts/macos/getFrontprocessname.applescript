-- Answers the process name of the frontmost application.
tell application "System Events"
	return name of first application process whose frontmost is true
end tell
