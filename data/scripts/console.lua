-- The developer console's settings, as fractions of the screen height: where the newest
-- output line sits and how far down the background reaches.
Console = {
    TextHeight = 0.35,
    BackgroundHeight = 0.45,
}

-- The application runs this start-up command through the console; the demo has nothing to
-- reload yet.
function ReloadGame()
end

-- The main menu's Language button: each press sets up the next language of this list.
Languages = { "english", "german" }
LanguageIndex = 1

function NextLanguage()
    LanguageIndex = LanguageIndex + 1
    if LanguageIndex > #Languages then
        LanguageIndex = 1
    end
    SetupLanguage(Languages[LanguageIndex])
end
