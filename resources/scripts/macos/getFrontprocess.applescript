-- Answers the creator code of the frontmost application ("" when it has none).
tell application "System Events"
	set frontApp to first application process whose frontmost is true
	set code to creator type of frontApp
end tell
if code is missing value then return ""
return code
